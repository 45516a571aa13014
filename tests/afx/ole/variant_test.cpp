/*
 * Checks _variant_t and the variant functions under it. Counted is an IDispatch stub whose
 * reference count lets tests see what variants add and release. ByteArray builds a VT_ARRAY |
 * VT_UI1 variant by attaching a fresh safe array. The tests cover the type each constructor picks,
 * vtMissing, copies that duplicate strings and arrays but add references to objects, and
 * VariantClear on an accessed array. They also run a table of VariantChangeType cases, check the
 * conversion operators that throw _com_error, and check AfxByteArrayVariant's copy of caller
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "afx/ole/com_error.h"
#include "afx/ole/variant.h"

namespace {

// Counts its references.
class Counted final : public IDispatch {
public:
    // Only IUnknown and IDispatch are answered, with a reference added for the pointer handed out;
    // any other IID gets null and E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Release never deletes, because the object lives on a test's stack. refs starts at 1 for that
    // owner, so anything above 1 counts references held elsewhere.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    ULONG refs = 1;
};

_variant_t ByteArray(std::initializer_list<BYTE> bytes)
{
    // Lower bound 0, one element per listed byte, filled in list order; the put results are not
    // checked.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    LONG i = 0;
    for (BYTE b : bytes) {
        BYTE value = b;
        SafeArrayPutElement(array, &i, &value);
        ++i;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    _variant_t result;
    // v is not cleared afterwards, because after Attach the array belongs to result.
    result.Attach(v);
    return result;
}

TEST(Variant, ConstructorsGiveTheKindTheirArgumentStandsFor)
{
    EXPECT_EQ(_variant_t().vt, VT_EMPTY);
    EXPECT_EQ(_variant_t(7).vt, VT_I4);
    EXPECT_EQ(_variant_t(7L).vt, VT_I4);
    EXPECT_EQ(_variant_t(7L).lVal, 7);
    EXPECT_EQ(_variant_t(short(7)).vt, VT_I2);
    EXPECT_EQ(_variant_t(BYTE(7)).vt, VT_UI1);
    EXPECT_EQ(_variant_t(true).vt, VT_BOOL);
    EXPECT_EQ(_variant_t(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(_variant_t(2.5).vt, VT_R8);
    // The narrow literal is UTF-8, and the check compares UTF-16 units, so é must arrive as the
    // single unit U+00E9.
    _variant_t text("t\u00E9xt");
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(text.bstrVal, SysStringLen(text.bstrVal)), u"t\u00E9xt");
    // A long beyond 32 bits keeps its value.
    _variant_t wide(0x123456789L);
    EXPECT_EQ(wide.vt, VT_I8);
    EXPECT_EQ(wide.llVal, 0x123456789L);
    EXPECT_EQ(_variant_t(-5L).lVal, -5);
    // A null string is held as an empty one.
    _variant_t empty(_bstr_t{});
    ASSERT_EQ(empty.vt, VT_BSTR);
    EXPECT_NE(empty.bstrVal, nullptr);
}

TEST(Variant, MissingIsAnErrorValueOfParamNotFound)
{
    EXPECT_EQ(vtMissing.vt, VT_ERROR);
    EXPECT_EQ(vtMissing.scode, DISP_E_PARAMNOTFOUND);
}

TEST(Variant, CopiesDuplicateStringsAndArraysAndReferenceObjects)
{
    _variant_t text("original");
    _variant_t textCopy = text;
    // Different pointers that still compare equal show that the string was duplicated, not shared.
    EXPECT_NE(textCopy.bstrVal, text.bstrVal);
    EXPECT_TRUE(textCopy == text);

    _variant_t bytes = ByteArray({1, 2, 3});
    _variant_t bytesCopy(bytes);
    EXPECT_NE(bytesCopy.parray, bytes.parray);
    EXPECT_TRUE(bytesCopy == bytes);
    // Changing one byte of the copy makes the two unequal. This shows that the copy's storage is
    // separate and that == compares the elements.
    static_cast<BYTE*>(bytesCopy.parray->pvData)[0] = 9;
    EXPECT_FALSE(bytesCopy == bytes);

    Counted object;
    {
        _variant_t held(static_cast<IDispatch*>(&object));
        // 1 for the stack owner plus the reference the variant added.
        EXPECT_EQ(object.refs, 2u);
        _variant_t second = held;
        EXPECT_EQ(object.refs, 3u);
        // The extraction adds a reference of its own, which the Release below returns. Destroying
        // held and second at the block's end takes the count from 4 back to 1.
        IDispatch* taken = held;
        EXPECT_EQ(taken, &object);
        taken->Release();
    }
    EXPECT_EQ(object.refs, 1u);
    {
        // With false the variant adopts a reference without adding one. The AddRef supplies that
        // reference, and the variant's Release at the block's end takes it back.
        _variant_t adopted(static_cast<IDispatch*>(&object), false);
        object.AddRef(); // the reference the variant adopted
    }
    EXPECT_EQ(object.refs, 1u);
}

TEST(Variant, ClearRefusesToFreeAnArrayThatIsBeingAccessed)
{
    _variant_t bytes = ByteArray({1});
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes.parray, &data), S_OK);
    EXPECT_EQ(VariantClear(&bytes), DISP_E_ARRAYISLOCKED);
    // A refused clear leaves the variant as it was, so the array is neither freed nor lost.
    EXPECT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
    SafeArrayUnaccessData(bytes.parray);
    EXPECT_EQ(VariantClear(&bytes), S_OK);
    EXPECT_EQ(bytes.vt, VT_EMPTY);
}

struct ConversionCase {
    const char* label;
    _variant_t from;
    VARTYPE to;
    HRESULT result;
    // Compared only when result is a success code.
    _variant_t expected;
};

class VariantConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(VariantConversion, GivesTheValueOrTheReasonItCannot)
{
    const ConversionCase& c = GetParam();
    VARIANT out;
    VariantInit(&out);
    // out is initialized first so the conversion writes into an empty variant; it is cleared after
    // the check to free any string it received.
    EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.result);
    if (SUCCEEDED(c.result)) {
        EXPECT_TRUE(c.expected == out);
    }
    VariantClear(&out);
}

_variant_t Null()
{
    _variant_t v;
    // The type is set on an empty variant because no constructor makes VT_NULL.
    v.vt = VT_NULL;
    return v;
}

// 0x7FFFFFFF is the largest VT_I4, and 0x80000000 is one past it. 40000 exceeds the VT_I2 maximum
// of 32767. 2.5 lies halfway and goes to the even 2. An empty variant becomes 0, and -1 is below a
// byte's range.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantConversion,
    ::testing::Values(ConversionCase{"i2 to i4", _variant_t(short(-3)), VT_I4, S_OK, _variant_t(-3)},
                      ConversionCase{"i8 to i4", _variant_t(0x7FFFFFFFLL), VT_I4, S_OK, _variant_t(0x7FFFFFFF)},
                      ConversionCase{"i8 too big", _variant_t(0x80000000LL), VT_I4, DISP_E_OVERFLOW, _variant_t()},
                      ConversionCase{"i4 too big for i2", _variant_t(40000), VT_I2, DISP_E_OVERFLOW, _variant_t()},
                      ConversionCase{"text to i4", _variant_t(" 42 "), VT_I4, S_OK, _variant_t(42)},
                      ConversionCase{"not a number", _variant_t("4x"), VT_I4, DISP_E_TYPEMISMATCH, _variant_t()},
                      ConversionCase{"i4 to text", _variant_t(-17), VT_BSTR, S_OK, _variant_t("-17")},
                      ConversionCase{"bool to text", _variant_t(true), VT_BSTR, S_OK, _variant_t("True")},
                      ConversionCase{"double rounds to even", _variant_t(2.5), VT_I4, S_OK, _variant_t(2)},
                      ConversionCase{"null", Null(), VT_I4, DISP_E_TYPEMISMATCH, _variant_t()},
                      ConversionCase{"array", ByteArray({1}), VT_I4, DISP_E_TYPEMISMATCH, _variant_t()},
                      ConversionCase{"empty to i4", _variant_t(), VT_I4, S_OK, _variant_t(0)},
                      ConversionCase{"negative to byte", _variant_t(-1), VT_UI1, DISP_E_OVERFLOW, _variant_t()}));

TEST(Variant, ConversionOperatorsRaiseWhatTheyCannotConvert)
{
    EXPECT_EQ(static_cast<long>(_variant_t(short(12))), 12);
    // Two conversions in a row: the variant to _bstr_t, then _bstr_t to a narrow string.
    EXPECT_EQ(std::string(static_cast<const char*>(static_cast<_bstr_t>(_variant_t(5)))), "5");
    try {
        (void)static_cast<long>(Null());
        ADD_FAILURE() << "null converted";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    _variant_t v(7);
    v.ChangeType(VT_BSTR);
    EXPECT_EQ(v.vt, VT_BSTR);
    // A string cannot become an object, so ChangeType throws instead of returning a code.
    EXPECT_THROW(v.ChangeType(VT_DISPATCH), _com_error);
}

} // namespace

namespace {

TEST(ByteArrayVariant, HoldsACopyOfTheBytesWithLowerBoundZero)
{
    // Sizes 0, 1 and 70000, the last being more than 16 bits can count.
    for (std::vector<BYTE> bytes : {std::vector<BYTE>{}, std::vector<BYTE>{7}, std::vector<BYTE>(70000, 0xA5)}) {
        _variant_t v = AfxByteArrayVariant(bytes.data(), bytes.size());
        ASSERT_EQ(v.vt, VT_ARRAY | VT_UI1);
        LONG lower = -1, upper = -2;
        ASSERT_EQ(SafeArrayGetLBound(v.parray, 1, &lower), S_OK);
        ASSERT_EQ(SafeArrayGetUBound(v.parray, 1, &upper), S_OK);
        EXPECT_EQ(lower, 0);
        // For the empty vector this is -1, below the lower bound.
        EXPECT_EQ(upper, static_cast<LONG>(bytes.size()) - 1);
        if (!bytes.empty()) {
            bytes[0] ^= 0xFF; // a copy: changing the source leaves the value alone
            void* data = nullptr;
            SafeArrayAccessData(v.parray, &data);
            // Flipping the byte back recovers the source's original value, which the array must
            // still hold.
            EXPECT_EQ(static_cast<BYTE*>(data)[0], static_cast<BYTE>(bytes[0] ^ 0xFF));
            SafeArrayUnaccessData(v.parray);
        }
    }
}

} // namespace
