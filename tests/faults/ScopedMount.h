#pragma once
// A file system mounted over a test's folder for as long as the object
// lives: a tiny tmpfs (a full disk on demand) or a read-only view of the
// folder itself. Mounting needs root; Mounted() says whether it worked and
// Problem() why not, so a test can skip with the reason. The folder is
// unmounted when the object goes, whatever the test's outcome.

#include <string>

class ScopedMount {
public:
    // A tmpfs of the given size ("256k") over folder.
    static ScopedMount Tmpfs(const std::string& folder, const std::string& size);
    // folder, with what it holds, read-only.
    static ScopedMount ReadOnly(const std::string& folder);

    ~ScopedMount();
    ScopedMount(ScopedMount&& other) noexcept;
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ScopedMount& operator=(ScopedMount&&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Problem() const { return problem_; }
    // Unmounts now; what the tmpfs held is gone.
    void Unmount();

private:
    explicit ScopedMount(std::string folder) : folder_(std::move(folder)) {}

    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};
