/*
 * Checks the safe array functions on byte vectors: creation reports dimension, element size,
 * element type and bounds, puts and gets refuse indices outside the bounds, and data access locks
 * the array against destruction until it is undone. It also checks that a copy holds its own
 * elements, that an empty vector has correct bounds, and that a nonzero lower bound is honoured.
 * VT_I4 and a two-dimensional array are refused at creation.
 */
#include <gtest/gtest.h>

#include "afx/ole/safearray.h"
#include "afx/ole/variant.h"

namespace {

TEST(SafeArray, AByteVectorHasItsBoundsAndElements)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array), 1u);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);
    LONG lower = -1, upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    // The upper bound is the last valid index, lower bound plus count minus one: 0 + 4 - 1 = 3.
    EXPECT_EQ(upper, 3);
    // Dimensions count from 1, so dimension 2 of a one-dimensional array is a bad index.
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);

    for (LONG i = 0; i < 4; ++i) {
        BYTE value = static_cast<BYTE>(0xA0 + i);
        EXPECT_EQ(SafeArrayPutElement(array, &i, &value), S_OK);
    }
    // Below the lower bound, one past the upper bound and far beyond it are each refused by both
    // put and get.
    for (LONG bad : {-1, 4, 1000000}) {
        BYTE value = 0;
        EXPECT_EQ(SafeArrayPutElement(array, &bad, &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetElement(array, &bad, &value), DISP_E_BADINDEX);
    }
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    const BYTE* bytes = static_cast<const BYTE*>(data);
    EXPECT_EQ(bytes[0], 0xA0);
    EXPECT_EQ(bytes[3], 0xA3);
    // While accessed it cannot be destroyed.
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    // With no access outstanding, a second unaccess is refused, so accesses and unaccesses must
    // pair up.
    EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    LONG at = 2;
    BYTE value = 0;
    EXPECT_EQ(SafeArrayGetElement(copy, &at, &value), S_OK);
    EXPECT_EQ(value, 0xA2);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, AnEmptyVectorHasAnUpperBoundBelowItsLowerBound)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 0);
    ASSERT_NE(array, nullptr);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    // With no elements the same rule gives 0 + 0 - 1 = -1.
    EXPECT_EQ(upper, -1);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
}

TEST(SafeArray, OtherBoundsAreHonouredAndOtherKindsRefused)
{
    // The count comes first and then the lower bound, so the valid indices are 10 to 12.
    SAFEARRAYBOUND bound{3, 10};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    ASSERT_NE(array, nullptr);
    // 13 is lower bound 10 plus count 3, one past the last index.
    LONG first = 10, past = 13;
    BYTE value = 5;
    EXPECT_EQ(SafeArrayPutElement(array, &first, &value), S_OK);
    EXPECT_EQ(SafeArrayPutElement(array, &past, &value), DISP_E_BADINDEX);
    SafeArrayDestroy(array);

    EXPECT_EQ(SafeArrayCreate(VT_I4, 1, &bound), nullptr);
    SAFEARRAYBOUND two[2] = {{2, 0}, {2, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, two), nullptr);
}

} // namespace
