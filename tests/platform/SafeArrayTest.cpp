/*
 * Exercises one-dimensional arrays of BSTR through creation, bounds, element writes, locked
 * access, copying and destruction. The array keeps its own copies of the strings put into it, so
 * the BstrHolder sources free theirs independently. Access to the raw data locks the array, and
 * the lock must be released before the array can be destroyed.
 */
#include <tovrel/platform/SafeArray.h>

#include <gtest/gtest.h>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/Variant.h>
#include "Utf16Show.h"

namespace tovrel {
namespace {

using test::Show;

TEST(SafeArrayTest, VectorOfBstrWithBounds) {
    // Lower bound 1 and three elements give the valid indexes 1 to 3.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 1);
    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    EXPECT_TRUE(FAILED(SafeArrayGetLBound(psa, 2, &lower)));

    BstrHolder source(u"line");
    LONG index = 2;
    EXPECT_EQ(SafeArrayPutElement(psa, &index, source.get()), S_OK);
    EXPECT_EQ(SafeArrayPutElement(psa, &index, source.get()),
              S_OK);  // replaces, frees the old copy
    // 4 and 0 lie just outside the bounds 1 and 3.
    LONG outside = 4;
    EXPECT_TRUE(FAILED(SafeArrayPutElement(psa, &outside, source.get())));
    outside = 0;
    EXPECT_TRUE(FAILED(SafeArrayPutElement(psa, &outside, source.get())));

    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    BSTR* elements = static_cast<BSTR*>(data);
    // The raw data counts from 0 whatever the lower bound: index 2 above is elements[1], and
    // elements[0], not written, is still null.
    EXPECT_EQ(elements[0], nullptr);
    EXPECT_NE(elements[1], source.get());  // a copy
    EXPECT_EQ(Show(BstrText(elements[1])), "line");
    EXPECT_TRUE(FAILED(SafeArrayDestroy(psa)));  // still locked
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    EXPECT_TRUE(FAILED(SafeArrayUnaccessData(psa)));
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);  // frees the element copies
}

TEST(SafeArrayTest, EmptyVectorAndOtherTypes) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 0);
    ASSERT_NE(psa, nullptr);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
    // The upper bound is lower plus count minus one: 0 + 0 - 1 = -1.
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 3), nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArrayTest, CopyIsDeep) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
    BstrHolder a(u"a");
    LONG i = 0;
    SafeArrayPutElement(psa, &i, a.get());
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    // The source goes first, so a copy that shared its strings would be read after they were
    // freed.
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    BSTR* elements = static_cast<BSTR*>(copy->pvData);
    EXPECT_EQ(Show(BstrText(elements[0])), "a");
    EXPECT_EQ(elements[1], nullptr);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

}  // namespace
}  // namespace tovrel
