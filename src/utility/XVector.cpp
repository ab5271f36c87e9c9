/*
 * Manages raw memory for two containers: a vector of untyped pointers and a byte buffer that
 * allocates in multiples of a quantum. The vector keeps its slots in a handle, a small header
 * whose block can be resized or freed while the header stays. It frees its slots but not the
 * elements they point to. With a comparator, Add keeps the elements sorted and Find searches by
 * halves, so elements placed by Append or InsertAt must respect that order. Failed allocations
 * throw XException.
 */
#include "utility/XVector.h"

#include <cstdlib>
#include <cstring>

#include "utility/LUTEntry.h"
#include "utility/XException.h"

namespace {

[[noreturn]] void ThrowAllocate()
{
    throw XException("Failed to allocate memory.", 0);
}

[[noreturn]] void ThrowReallocate()
{
    throw XException("Failed to reallocate memory.", 0);
}

}  // namespace

XHandle* NewHandle(std::int32_t size)
{
    auto* handle = static_cast<XHandle*>(std::malloc(sizeof(XHandle)));
    if (handle == nullptr) {
        ThrowAllocate();
    }
    handle->ptr = nullptr;
    handle->size = 0;
    if (size > 0) {
        handle->ptr = std::malloc(static_cast<size_t>(size));
        if (handle->ptr == nullptr) {
            // The header is not yet known to the caller, so it must be freed before the throw.
            std::free(handle);
            ThrowAllocate();
        }
        handle->size = size;
    }
    return handle;
}

void SetHandleSize(XHandle* handle, std::int32_t size)
{
    if (size <= 0) {
        std::free(handle->ptr);
        handle->ptr = nullptr;
        handle->size = 0;
        return;
    }
    if (handle->ptr == nullptr) {
        handle->ptr = std::malloc(static_cast<size_t>(size));
        if (handle->ptr == nullptr) {
            ThrowAllocate();
        }
    } else {
        // A failed realloc leaves the old block valid, so the handle changes only after the check
        // and stays usable when this throws.
        void* block = std::realloc(handle->ptr, static_cast<size_t>(size));
        if (block == nullptr) {
            ThrowReallocate();
        }
        handle->ptr = block;
    }
    handle->size = size;
}

void DisposeHandle(XHandle* handle)
{
    if (handle) {
        std::free(handle->ptr);
        std::free(handle);
    }
}

// growStep must be above 0, since Append and InsertAt write right after Grow and count on a free
// slot. No memory is taken until the first element arrives.
XVector::XVector(int growStep, XComparator compare)
    : storage(nullptr), growBy(growStep), capacity(0), count(0), comparator(compare)
{
}

XVector::~XVector()
{
    ReleaseStorage();
}

void XVector::ReleaseStorage()
{
    DisposeHandle(storage);
    storage = nullptr;
    capacity = 0;
    count = 0;
}

void XVector::Grow()
{
    const int slots = capacity + growBy;
    const auto bytes = static_cast<std::int32_t>(slots * sizeof(void*));
    if (storage == nullptr) {
        storage = NewHandle(bytes);
    } else {
        SetHandleSize(storage, bytes);
    }
    // Updated last, so a throw above leaves the vector as it was.
    capacity = slots;
}

void* XVector::Append(void* element)
{
    if (count == capacity) {
        Grow();
    }
    Slots()[count++] = element;
    return element;
}

void* XVector::InsertAt(void* element, int index)
{
    // An index at or past the end appends, so no gap can arise; a negative index is not caught.
    if (index >= count) {
        return Append(element);
    }
    if (count == capacity) {
        Grow();
    }
    void** slots = Slots();
    std::memmove(slots + index + 1, slots + index, static_cast<size_t>(count - index) * sizeof(void*));
    slots[index] = element;
    ++count;
    return element;
}

void* XVector::Add(void* element)
{
    if (comparator == nullptr) {
        return Append(element);
    }
    return InsertAt(element, SortedPosition(element));
}

// After every element that compares less than or equal to the new one.
int XVector::SortedPosition(const void* element) const
{
    int i = 0;
    // The hit may lie anywhere among equal elements, so the loop steps past the rest of them.
    // Adding 20 to 10, 20, 20, 20, 30 hits slot 2 and returns 4, which keeps equal elements in
    // order of arrival.
    if (BinarySearch(element, &i) != nullptr) {
        while (i < count && comparator(element, Slots()[i]) == 0) {
            ++i;
        }
        return i;
    }
    // After a miss, i is the last slot probed, which may lie on either side of the right place.
    // Adding 15 to 10, 20, 30 ends the search at slot 0, and this loop moves on to 1.
    while (i < count && comparator(element, Slots()[i]) >= 0) {
        ++i;
    }
    if (i == count) {
        return count;
    }
    while (i > 0 && comparator(element, Slots()[i - 1]) < 0) {
        --i;
    }
    return i;
}

// The index must lie from 0 to count - 1; it is not checked.
void XVector::RemoveAt(int index)
{
    void** slots = Slots();
    std::memmove(slots + index, slots + index + 1, static_cast<size_t>(count - index - 1) * sizeof(void*));
    --count;
    // One growth step is given back once it is wholly unused: with a step of 4 and 8 slots, going
    // from 5 elements to 4 shrinks to 4 slots. At 0 slots the handle remains without a block, and
    // the next Grow allocates a new one.
    if (count == capacity - growBy) {
        capacity -= growBy;
        SetHandleSize(storage, static_cast<std::int32_t>(capacity * sizeof(void*)));
    }
}

bool XVector::Find(const void* element, int* index) const
{
    // With a comparator, index is written only on a hit, which may be any of several equal
    // elements. Without one, elements are matched by address, and a miss in a non-empty vector
    // sets index to count.
    if (comparator) {
        int probe = 0;
        const bool found = BinarySearch(element, &probe) != nullptr;
        if (found && index) {
            *index = probe;
        }
        return found;
    }
    if (count == 0) {
        return false;
    }
    int i = 0;
    while (i < count && Slots()[i] != element) {
        ++i;
    }
    if (index) {
        *index = i;
    }
    return i < count;
}

void* XVector::FindByName(const void* key) const
{
    // The scan does not rely on the comparator's order, so it also works on an unsorted vector;
    // null elements are skipped.
    for (int i = 0; i < count; ++i) {
        void* element = Slots()[i];
        if (element && CompareByText(element, key) == 0) {
            return element;
        }
    }
    return nullptr;
}

// Needs a comparator and sorted slots. On a miss, index receives the last slot probed, not the
// insertion point; SortedPosition corrects it.
void* XVector::BinarySearch(const void* key, int* index) const
{
    if (count == 0) {
        if (index) {
            *index = 0;
        }
        return nullptr;
    }
    int lo = 0;
    int hi = count - 1;
    int mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        const int r = comparator(key, Slots()[mid]);
        if (r == 0) {
            if (index) {
                *index = mid;
            }
            return Slots()[mid];
        }
        if (r > 0) {
            lo = mid + 1;
        } else if (mid == 0) {
            break;
        } else {
            hi = mid - 1;
        }
    }
    if (index) {
        *index = mid;
    }
    return nullptr;
}

namespace {

std::int32_t RoundUp(std::int32_t size, std::int32_t quantum)
{
    // With a quantum of 64, size 100 leaves 36 and becomes 128; exact multiples and 0 stay as they
    // are.
    const std::int32_t rest = size % quantum;
    return rest == 0 ? size : size + quantum - rest;
}

}  // namespace

XByteBuffer::XByteBuffer(const void* bytes, std::int32_t size)
{
    Resize(size);
    if (size > 0) {
        std::memcpy(data, bytes, static_cast<size_t>(size));
    }
}

XByteBuffer::XByteBuffer(const XByteBuffer& other)
{
    Assign(other);
}

XByteBuffer& XByteBuffer::operator=(const XByteBuffer& other)
{
    Assign(other);
    return *this;
}

XByteBuffer::~XByteBuffer()
{
    Free();
}

void XByteBuffer::Free()
{
    std::free(data);
    data = nullptr;
    length = 0;
    allocated = 0;
}

void XByteBuffer::Allocate(std::int32_t size)
{
    // The old bytes are dropped first, so a failed allocation leaves an empty buffer. Resize is
    // the call that keeps them.
    Free();
    if (size <= 0) {
        return;
    }
    const std::int32_t bytes = RoundUp(size, quantum);
    data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (data == nullptr) {
        ThrowAllocate();
    }
    length = size;
    allocated = bytes;
}

void XByteBuffer::Resize(std::int32_t size)
{
    std::int32_t bytes = allocated;
    // The block is kept until it is too small or a whole quantum is spare. With a quantum of 64
    // and 128 bytes held, sizes 65 to 128 change nothing, 64 shrinks the block and 129 grows it to
    // 192.
    if (size > allocated || size <= allocated - quantum) {
        bytes = RoundUp(size, quantum);
    }
    if (bytes != allocated || (data == nullptr && bytes > 0)) {
        if (bytes == 0) {
            std::free(data);
            data = nullptr;
        } else {
            void* block = std::realloc(data, static_cast<size_t>(bytes));
            if (block == nullptr) {
                ThrowReallocate();
            }
            data = static_cast<unsigned char*>(block);
        }
        allocated = bytes;
    }
    length = size;
}

void XByteBuffer::Assign(const XByteBuffer& other)
{
    if (other.data == nullptr) {
        Free();
        return;
    }
    // Each buffer owns its block, so equal pointers mean self-assignment, where Allocate would
    // free the source before the copy.
    if (other.data == data) {
        return;
    }
    Allocate(other.length);
    std::memcpy(data, other.data, static_cast<size_t>(other.length));
}
