#pragma once
// XVector is the system's growable array of object pointers. Without a
// comparator it keeps insertion order; with one it stays sorted (equal keys
// in the order added) and finds by binary search. It never owns its
// elements: whoever fills it deletes them (DeleteAll, DeleteLUTEntries).
// Storage grows and shrinks by whole quanta of growBy slots, held in an
// XHandle. XByteBuffer is a small byte block sized in quanta of 50.
// Allocation failures throw XException ("Failed to allocate memory." or
// "Failed to reallocate memory.", code 0) and leave the old block in place.

#include <cstdint>

// A resizable memory block and its size in bytes; ptr is null for size 0.
struct XHandle {
    void* ptr;
    std::int32_t size;
};

XHandle* NewHandle(std::int32_t size);
void SetHandleSize(XHandle* handle, std::int32_t size);
void DisposeHandle(XHandle* handle);

// Compares a key with an element: negative, zero or positive.
using XComparator = int (*)(const void* key, const void* element);

class XVector {
public:
    explicit XVector(int growBy = 5, XComparator comparator = nullptr);
    virtual ~XVector();
    XVector(const XVector&) = delete;
    XVector& operator=(const XVector&) = delete;

    void* Append(void* element);
    // Sorted insert with a comparator, else Append. Returns the element.
    void* Add(void* element);
    void* InsertAt(void* element, int index);
    // The index must be below Count().
    void RemoveAt(int index);
    bool Find(const void* element, int* index) const;
    // First element whose leading XString equals the key's (CompareByText).
    void* FindByName(const void* key) const;
    // The element comparing equal to the key, or null; index receives the
    // last probed slot (0 for an empty vector).
    void* BinarySearch(const void* key, int* index = nullptr) const;
    // Deletes the elements as T (stopping at the first null slot) and frees
    // the storage.
    template <class T>
    void DeleteAll();
    void Grow();

    int Count() const { return count; }
    int Capacity() const { return capacity; }
    void* At(int index) const { return Slots()[index]; }
    template <class T>
    T* Get(int index) const
    {
        return static_cast<T*>(At(index));
    }
    // The first Count() slots.
    void* const* Elements() const { return storage ? Slots() : nullptr; }

    // Frees the storage without touching the elements; count and capacity
    // become 0.
    void ReleaseStorage();

private:
    void** Slots() const { return static_cast<void**>(storage->ptr); }
    int SortedPosition(const void* element) const;

    XHandle* storage;
    int growBy;
    int capacity;
    int count;
    XComparator comparator;
};

template <class T>
void XVector::DeleteAll()
{
    for (int i = 0; i < count && Slots()[i] != nullptr; ++i) {
        delete static_cast<T*>(Slots()[i]);
    }
    ReleaseStorage();
}

// A byte block with its length; the allocation is the length rounded up to
// a multiple of the quantum.
struct XByteBuffer {
    XByteBuffer() = default;
    XByteBuffer(const void* bytes, std::int32_t size);
    XByteBuffer(const XByteBuffer& other);
    XByteBuffer& operator=(const XByteBuffer& other);
    ~XByteBuffer();

    void Allocate(std::int32_t size);
    void Resize(std::int32_t size);
    void Assign(const XByteBuffer& other);

    unsigned char* data = nullptr;
    std::int32_t length = 0;
    std::int32_t quantum = 50;
    std::int32_t allocated = 0;

private:
    void Free();
};
