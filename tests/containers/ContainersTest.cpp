// SPDX-License-Identifier: MIT
#include "FwMutex.h"
#include "FwPtrList.h"
#include "FwString.h"
#include "FwTypedBuf.h"

#include <gtest/gtest.h>

#include <thread>

TEST(FwTypedBuf, EmptyBufferHasNoDataAndZeroLength)
{
    FwTypedBuf<double> buf;
    // A default buffer owns no storage: size 0 and a null pointer.
    EXPECT_EQ(buf.GetSize(), 0);
    EXPECT_EQ(buf.Get(), nullptr);
    buf.Zero(); // accepted on an empty buffer
    EXPECT_TRUE(buf.Resize(0));
}

TEST(FwTypedBuf, ResizeKeepsTheFirstValuesAcrossReallocation)
{
    FwTypedBuf<double> buf;
    ASSERT_TRUE(buf.Resize(3));
    for (int i = 0; i < 3; ++i)
        buf[i] = i + 0.5;
    // The 100000 doubles force reallocation, yet the first three values must survive it.
    ASSERT_TRUE(buf.Resize(100000)); // far beyond the first 4096-byte step
    EXPECT_EQ(buf.GetSize(), 100000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buf[i], i + 0.5);
    ASSERT_TRUE(buf.Resize(2));
    EXPECT_EQ(buf[1], 1.5);
}

TEST(FwTypedBuf, FailedResizeKeepsTheOldLength)
{
    FwTypedBuf<double> buf;
    ASSERT_TRUE(buf.Resize(4));
    buf[3] = 7.0;
    // A negative length and 0x7fffffff doubles (far more bytes than an int holds) are both
    // refused, and the old length and contents remain.
    EXPECT_FALSE(buf.Resize(-1));
    EXPECT_FALSE(buf.Resize(0x7fffffff)); // more bytes than the length field can count
    EXPECT_EQ(buf.GetSize(), 4);
    EXPECT_EQ(buf[3], 7.0);
}

TEST(FwTypedBuf, CopiesAreDeepAndMovesTakeTheStorage)
{
    FwTypedBuf<double> a;
    ASSERT_TRUE(a.Resize(2));
    a[0] = 1.0;
    a[1] = 2.0;
    // A copy gets its own storage, so writing b leaves a unchanged.
    FwTypedBuf<double> b = a;
    b[0] = 9.0;
    EXPECT_EQ(a[0], 1.0);
    EXPECT_NE(a.Get(), b.Get());

    // The move hands b's storage and length to c.
    FwTypedBuf<double> c = std::move(b);
    EXPECT_EQ(c[0], 9.0);
    EXPECT_EQ(c.GetSize(), 2);

    // After copy-assignment, zeroing c must not reach a, so each owns separate storage.
    a = c;
    EXPECT_EQ(a[0], 9.0);
    c.Zero();
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(a[1], 2.0);
}

namespace
{
// Each destruction bumps the shared counter, which shows when the list deletes its elements.
struct Tracked
{
    explicit Tracked(int* deaths) : mDeaths(deaths) {}
    ~Tracked() { ++*mDeaths; }
    int* mDeaths;
};
} // namespace

TEST(FwPtrList, OwnsItsElementsUnlessToldOtherwise)
{
    int deaths = 0;
    {
        FwPtrList<Tracked> list;
        Tracked* a = list.Add(new Tracked(&deaths));
        Tracked* b = list.Add(new Tracked(&deaths));
        // A negative index inserts at the front, giving the order front, a, b; so b sits at index
        // 2 and index 3 is out of range.
        Tracked* front = list.Insert(-5, new Tracked(&deaths));
        EXPECT_EQ(list.Get(0), front);
        EXPECT_EQ(list.Find(b), 2);
        EXPECT_EQ(list.Get(3), nullptr);
        EXPECT_EQ(list.Get(-1), nullptr);

        // Index 1 is a; false removes it without deleting it.
        list.Delete(1, false); // a leaves the list but lives on
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(list.Find(a), -1);
        delete a;
        EXPECT_EQ(deaths, 1);

        // Index 7 is past the end, so nothing is removed.
        list.Delete(7); // outside the list: nothing happens
        EXPECT_EQ(list.GetSize(), 2);
    }
    // The list deletes front and b when it goes out of scope, which with the manual delete of a
    // makes three.
    EXPECT_EQ(deaths, 3);
}

TEST(FwString, SetTruncatesAndAcceptsNull)
{
    FwString s("abc");
    EXPECT_STREQ(s.Get(), "abc");
    // The length argument takes only the first four characters.
    s.Set("abcdef", 4);
    EXPECT_STREQ(s.Get(), "abcd");
    s.Append("!");
    EXPECT_STREQ(s.Get(), "abcd!");
    EXPECT_EQ(s.GetLength(), 5);
    // A null source leaves an empty string, not a null pointer.
    s.Set(nullptr);
    EXPECT_STREQ(s.Get(), "");
}

TEST(FwMutex, IsRecursiveAndExcludesOtherThreads)
{
    FwMutex mutex;
    FwMutexLock outer(mutex);
    // Locking twice on one thread must not deadlock, because the mutex is recursive.
    FwMutexLock inner(mutex); // the same thread enters again
    bool otherGotIn = true;
    std::thread other([&] {
        // While this thread holds the lock, TryEnter from another thread returns false.
        otherGotIn = mutex.TryEnter();
        if (otherGotIn)
            mutex.Leave();
    });
    other.join();
    EXPECT_FALSE(otherGotIn);
}
