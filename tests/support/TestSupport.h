#pragma once
// Helpers shared by the tests: readable texts, a temporary folder that is
// removed even when an assertion fails, and whole-file reads and writes.

#include <string>

#include "utility/XString.h"

std::string ToStd(const XString& text);

// A fresh folder under TMPDIR; Path() ends in '/'.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Sets an environment variable (programs started meanwhile inherit it) and
// puts the old value back at the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Replaces every occurrence of from, never inside what replaced one.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

// Every "hh:mm:ss" time of the text (a log line's stamp) replaced by that
// placeholder.
std::string MaskTimes(const std::string& text);

// The host's encoding of a password (--pwdencode) for the default alphabet:
// each byte as two letters, A to P, high four bits first.
std::string EncodePassword(const std::string& plain);
