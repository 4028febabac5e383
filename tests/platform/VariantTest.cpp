/*
 * Checks who owns the memory behind a VARIANT when it is cleared, copied or converted. Strings and
 * arrays held by value belong to the variant and are duplicated by a copy, while a by-reference
 * value stays with its owner. The tests clear the values they are left with, so a leak checker can
 * catch one that an operation failed to free.
 */
#include <tovrel/platform/Variant.h>

#include <gtest/gtest.h>

#include <tovrel/platform/Bstr.h>
#include "Utf16Show.h"

namespace tovrel {
namespace {

using test::Show;

// The caller owns the returned variant's BSTR and must release it with VariantClear.
VARIANT StringVariant(const std::u16string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromText(text);
    return v;
}

TEST(VariantTest, InitClearAndOwnership) {
    VARIANT v = StringVariant(u"owned");
    EXPECT_EQ(VariantClear(&v), S_OK);  // frees the BSTR (ASan reports a leak otherwise)
    EXPECT_EQ(v.vt, VT_EMPTY);

    VARIANT a;
    VariantInit(&a);
    a.vt = VT_ARRAY | VT_BSTR;
    a.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
    BstrHolder line(u"x");
    LONG i = 0;
    // The array stores a copy, so line and the array free separate strings.
    SafeArrayPutElement(a.parray, &i, line.get());
    EXPECT_EQ(VariantClear(&a), S_OK);  // destroys the array and its elements

    BstrHolder kept(u"kept");
    BSTR target = kept.get();
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_BSTR | VT_BYREF;
    r.pbstrVal = &target;
    EXPECT_EQ(VariantClear(&r), S_OK);  // references are not owned
    EXPECT_EQ(Show(kept.text()), "kept");
}

TEST(VariantTest, CopyDuplicatesOwnedValues) {
    VARIANT src = StringVariant(u"text");
    // dst starts with a string of its own, which VariantCopy has to release when it stores the new
    // one.
    VARIANT dst = StringVariant(u"overwritten");
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    EXPECT_NE(dst.bstrVal, src.bstrVal);
    EXPECT_EQ(Show(BstrText(dst.bstrVal)), "text");
    VariantClear(&src);
    VariantClear(&dst);

    VARIANT arr;
    VariantInit(&arr);
    arr.vt = VT_ARRAY | VT_BSTR;
    arr.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &arr), S_OK);
    EXPECT_NE(copy.parray, arr.parray);
    VariantClear(&arr);
    VariantClear(&copy);
}

TEST(VariantTest, ChangeTypeFromStrings) {
    VARIANT src = StringVariant(u" -0042 ");
    VARIANT dst;
    VariantInit(&dst);
    ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_I8), S_OK);
    EXPECT_EQ(dst.vt, VT_I8);
    EXPECT_EQ(dst.llVal, -42);

    VariantClear(&src);
    // Plain assignment frees nothing that src held, hence the VariantClear before it.
    src = StringVariant(u"2023-04-01");
    ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_DATE), S_OK);
    EXPECT_EQ(dst.vt, VT_DATE);
    EXPECT_EQ(dst.date, 45017.0);

    ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Show(BstrText(dst.bstrVal)), "2023-04-01");
    EXPECT_NE(dst.bstrVal, src.bstrVal);

    // By reference, and a null BSTR as the empty text.
    BSTR null = nullptr;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &null;
    ASSERT_EQ(VariantChangeType(&dst, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(SysStringLen(dst.bstrVal), 0u);
    // The null BSTR counts as empty text, which is no number.
    EXPECT_EQ(VariantChangeType(&dst, &ref, 0, VT_I8), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(dst.vt, VT_BSTR);  // untouched by the failure
    VariantClear(&dst);
    VariantClear(&src);
}

TEST(VariantTest, ChangeTypeInPlaceAndFromIntegers) {
    VARIANT v = StringVariant(u"123");
    // Source and target are the same variant, so the string must be read before it is freed.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I8), S_OK);  // frees the old string
    EXPECT_EQ(v.llVal, 123);
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Show(BstrText(v.bstrVal)), "123");
    VariantClear(&v);

    VARIANT i4;
    VariantInit(&i4);
    i4.vt = VT_I4;
    i4.lVal = -7;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &i4, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Show(BstrText(out.bstrVal)), "-7");
    VariantClear(&out);
    // The integer is not taken as a day serial. out was cleared just before, so it holds nothing
    // to free after the failure.
    EXPECT_EQ(VariantChangeType(&out, &i4, 0, VT_DATE), DISP_E_TYPEMISMATCH);
    VARIANT empty;
    VariantInit(&empty);
    // An empty variant is refused, unlike the null BSTR, which converts to empty text.
    EXPECT_EQ(VariantChangeType(&out, &empty, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

}  // namespace
}  // namespace tovrel
