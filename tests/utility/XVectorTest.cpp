/*
 * Checks a growable array of raw pointers, the lookup entries kept in it and a byte buffer that
 * grows in steps. With a comparator the array stays sorted as items are added; without one it
 * keeps insertion order and matches by address. Many tests store pointers to local variables, so
 * those must outlive their use through the array. Lookup entries are allocated with new and freed
 * through DeleteLUTEntries.
 */
#include "utility/XVector.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "utility/LUTEntry.h"

namespace {

// The search key comes first and the stored element second, and a negative result places the key
// before the element. Subtraction is enough for the small values used here.
int CompareInts(const void* key, const void* element)
{
    return *static_cast<const int*>(key) - *static_cast<const int*>(element);
}

// Sorting looks at key alone; tag tells items with equal keys apart, so their order can be
// checked.
struct Tagged {
    int key;
    char tag;
};

int CompareTagged(const void* key, const void* element)
{
    return static_cast<const Tagged*>(key)->key - static_cast<const Tagged*>(element)->key;
}

std::string Tags(const XVector& vector)
{
    std::string tags;
    for (int i = 0; i < vector.Count(); ++i) {
        const auto* t = vector.Get<Tagged>(i);
        tags += std::to_string(t->key) + t->tag;
    }
    return tags;
}

TEST(XVector, SortedAddKeepsEqualKeysInTheOrderAdded)
{
    Tagged items[] = {{3, 'a'}, {1, 'b'}, {2, 'c'}, {2, 'd'}, {2, 'e'}, {0, 'f'}, {4, 'g'}};
    XVector vector(5, CompareTagged);
    for (Tagged& item : items) {
        vector.Add(&item);
    }
    EXPECT_EQ("0f1b2c2d2e3a4g", Tags(vector));
}

TEST(XVector, SortedAddMatchesAStableSortForManyKeys)
{
    std::vector<Tagged> items;
    for (int i = 0; i < 200; ++i) {
        // The keys repeat every 23 items, so each occurs 8 or 9 times in 200. Tags repeat every
        // 26, so items that share a key still carry different tags.
        items.push_back({(i * 37) % 23, static_cast<char>('a' + i % 26)});
    }
    XVector vector(5, CompareTagged);
    // Pointers are taken after the last push_back, because a reallocation would leave earlier ones
    // dangling.
    for (Tagged& item : items) {
        vector.Add(&item);
    }
    // The reference result is sorted in a copy, since the vector points into items and sorting
    // those in place would change what it sees.
    std::vector<Tagged> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Tagged& a, const Tagged& b) { return a.key < b.key; });
    ASSERT_EQ(200, vector.Count());
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(sorted[i].key, vector.Get<Tagged>(i)->key) << i;
        EXPECT_EQ(sorted[i].tag, vector.Get<Tagged>(i)->tag) << i;
    }
}

// A miss still sets the index: 0 for an empty vector, and among 1, 3, 5 the key 4 ends at slot 2
// and the key 0 at slot 0.
TEST(XVector, BinarySearchReportsTheLastProbe)
{
    XVector vector(5, CompareInts);
    int key = 4;
    int index = -1;
    EXPECT_EQ(nullptr, vector.BinarySearch(&key, &index));
    EXPECT_EQ(0, index);
    int values[] = {1, 3, 5};
    for (int& v : values) {
        vector.Add(&v);
    }
    EXPECT_EQ(nullptr, vector.BinarySearch(&key, &index));
    EXPECT_EQ(2, index);
    key = 0;
    EXPECT_EQ(nullptr, vector.BinarySearch(&key, &index));
    EXPECT_EQ(0, index);
    key = 5;
    EXPECT_EQ(&values[2], vector.BinarySearch(&key, &index));
    EXPECT_EQ(2, index);
}

TEST(XVector, FindWithoutComparatorComparesPointers)
{
    XVector vector(5);
    int a = 1;
    int b = 1;
    int index = -7;
    EXPECT_FALSE(vector.Find(&a, &index));
    // A search of an empty vector leaves the index untouched, while the miss below sets it to the
    // count, 1.
    EXPECT_EQ(-7, index);
    vector.Add(&a);
    EXPECT_FALSE(vector.Find(&b, &index));
    EXPECT_EQ(1, index);
    EXPECT_TRUE(vector.Find(&a, &index));
    EXPECT_EQ(0, index);
}

// With a step of 5, six items need a capacity of 10. Dropping to five gives back a step at once,
// and dropping to none releases the storage altogether.
TEST(XVector, CapacityMovesByWholeQuanta)
{
    int values[6] = {};
    XVector vector(5);
    for (int& v : values) {
        vector.Append(&v);
    }
    EXPECT_EQ(10, vector.Capacity());
    vector.RemoveAt(0);
    EXPECT_EQ(5, vector.Count());
    EXPECT_EQ(5, vector.Capacity());
    EXPECT_EQ(&values[1], vector.At(0));
    while (vector.Count() > 0) {
        vector.RemoveAt(vector.Count() - 1);
    }
    EXPECT_EQ(0, vector.Capacity());
    EXPECT_EQ(nullptr, vector.Elements());
    vector.Append(&values[0]);  // the handle survives and grows again
    EXPECT_EQ(5, vector.Capacity());
}

// The contents go from 1 to 1 3, because index 9 lies past the end and so appends, then to 0 1 3
// and finally 0 1 2 3.
TEST(XVector, InsertAtShiftsAndAppendsPastTheEnd)
{
    int values[4] = {0, 1, 2, 3};
    XVector vector(1);
    vector.InsertAt(&values[1], 0);
    vector.InsertAt(&values[3], 9);
    vector.InsertAt(&values[0], 0);
    vector.InsertAt(&values[2], 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(&values[i], vector.At(i));
    }
}

TEST(LUTEntry, CompareByTextTreatsHighBytesAsNegative)
{
    // As a signed char the byte E9 is -23, which sorts below the terminating zero, so the longer
    // text comes first. The letter d is 100 and sorts after it.
    const XString abc("abc");
    const XString highExtension("abc\xE9");
    const XString asciiExtension("abcd");
    const XString same("abc");
    EXPECT_GT(CompareByText(&abc, &highExtension), 0);
    EXPECT_LT(CompareByText(&abc, &asciiExtension), 0);
    EXPECT_EQ(0, CompareByText(&abc, &same));
}

TEST(LUTEntry, LookupTableFindsByKeyAndFirstByName)
{
    XVector table(5, CompareByText);
    table.Add(new LUTEntry("K2", "second"));
    table.Add(new LUTEntry("K1", "first"));
    table.Add(new LUTEntry("K1", "first again"));
    const XString key("K1");
    EXPECT_EQ("first", ToStd(static_cast<LUTEntry*>(table.FindByName(&key))->value));
    // Two entries share K1 and a binary search may land on either, so just the key is checked.
    // FindByName above has to return the one added first.
    const auto* found = static_cast<LUTEntry*>(table.BinarySearch(&key));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ("K1", ToStd(found->key));
    const XString missing("K3");
    EXPECT_EQ(nullptr, table.FindByName(&missing));
    EXPECT_EQ(nullptr, table.BinarySearch(&missing));
    DeleteLUTEntries(&table);
    EXPECT_EQ(0, table.Count());
    table.Add(new LUTEntry("again", "usable"));  // comparator and growth step stay
    EXPECT_EQ(1, table.Count());
    DeleteLUTEntries(&table);
}

TEST(LUTEntry, DeleteLUTEntriesSkipsNullSlotsAndNullVectors)
{
    DeleteLUTEntries(nullptr);
    XVector table(5);
    table.Append(new LUTEntry("a", "1"));
    table.Append(nullptr);
    table.Append(new LUTEntry("b", "2"));
    DeleteLUTEntries(&table);  // LeakSanitizer reports an entry left behind
    EXPECT_EQ(0, table.Count());
    EXPECT_EQ(0, table.Capacity());
}

// Sizes round up to multiples of 50: 51 bytes take 100, 40 take 50 and 60 take 100. Zero frees the
// block.
TEST(XByteBuffer, AllocationFollowsTheQuantum)
{
    const std::string bytes(51, 'x');
    XByteBuffer buffer(bytes.data(), 51);
    EXPECT_EQ(100, buffer.allocated);
    buffer.Resize(40);
    EXPECT_EQ(50, buffer.allocated);
    EXPECT_EQ(40, buffer.length);
    buffer.Resize(100);
    buffer.Resize(60);
    EXPECT_EQ(100, buffer.allocated);
    EXPECT_EQ(60, buffer.length);
    buffer.Resize(0);
    EXPECT_EQ(0, buffer.allocated);
}

TEST(XByteBuffer, AssignCopiesOrEmpties)
{
    XByteBuffer source("abc", 3);
    XByteBuffer copy;
    copy.Assign(source);
    ASSERT_EQ(3, copy.length);
    EXPECT_EQ(0, std::memcmp(copy.data, "abc", 3));
    EXPECT_NE(source.data, copy.data);
    copy.Assign(XByteBuffer());
    EXPECT_EQ(nullptr, copy.data);
    EXPECT_EQ(0, copy.length);
    copy = copy;
    EXPECT_EQ(nullptr, copy.data);
}

}  // namespace
