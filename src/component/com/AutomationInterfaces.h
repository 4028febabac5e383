// The interfaces of the class for automation hosts, as TovrelLib.idl
// declares them (same order, same ids): the type library answers IDispatch
// for them and calls these entries. Every property returns S_OK with a new
// reference or BSTR that the caller owns, or E_POINTER for a null out
// pointer; Item answers E_INVALIDARG outside 0 .. Count - 1.
#pragma once

#include <tovrel/platform/win/WindowsHeaders.h>

// {EF1027D7-1EC9-4603-A35A-A4F466951DA3}
inline constexpr IID IID_ITovrelError = {
    0xEF1027D7, 0x1EC9, 0x4603, {0xA3, 0x5A, 0xA4, 0xF4, 0x66, 0x95, 0x1D, 0xA3}};
// {9176AD48-98B8-4985-8D9F-B435D76A733C}
inline constexpr IID IID_ITovrelDocument = {
    0x9176AD48, 0x98B8, 0x4985, {0x8D, 0x9F, 0xB4, 0x35, 0xD7, 0x6A, 0x73, 0x3C}};
// {22D92BD0-3A56-4A22-BC6B-5CEFFDB9DC40}
inline constexpr IID IID_ITovrelErrors = {
    0x22D92BD0, 0x3A56, 0x4A22, {0xBC, 0x6B, 0x5C, 0xEF, 0xFD, 0xB9, 0xDC, 0x40}};
// {C3B11C58-AA92-4B70-A5AE-83B687851E57}
inline constexpr IID IID_ITovrelDocuments = {
    0xC3B11C58, 0xAA92, 0x4B70, {0xA5, 0xAE, 0x83, 0xB6, 0x87, 0x85, 0x1E, 0x57}};
// {81B0F078-7FB3-4A9E-9D4C-BB95D26924AF}
inline constexpr IID IID_ITovrelTexts = {
    0x81B0F078, 0x7FB3, 0x4A9E, {0x9D, 0x4C, 0xBB, 0x95, 0xD2, 0x69, 0x24, 0xAF}};
// {48DFCD19-8863-4AE4-BC35-95217DE8060D}
inline constexpr IID IID_ITovrelConverter = {
    0x48DFCD19, 0x8863, 0x4AE4, {0xBC, 0x35, 0x95, 0x21, 0x7D, 0xE8, 0x06, 0x0D}};

struct ITovrelError : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Row(LONG* row) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(LONG* column) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Code(BSTR* code) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Message(BSTR* message) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnName(BSTR* name) = 0;
};

struct ITovrelDocument : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_ResultLine(BSTR* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Xml(BSTR* xml) = 0;
};

// A collection whose items are handed out as Item (an interface pointer
// or a BSTR).
template <class Item>
struct ITovrelCollection : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Item(LONG index, Item* item) = 0;
    // An IEnumVARIANT over a snapshot of the items.
    virtual HRESULT STDMETHODCALLTYPE NewEnum(IUnknown** enumerator) = 0;
};

struct ITovrelErrors : ITovrelCollection<ITovrelError*> {};
struct ITovrelDocuments : ITovrelCollection<ITovrelDocument*> {};
struct ITovrelTexts : ITovrelCollection<BSTR> {};

// The calls return S_OK and *succeeded (VARIANT_TRUE when the run had no
// error) unless succeeded is null (E_POINTER).
struct ITovrelConverter : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Check(BSTR csvPath, BSTR kind, BSTR formVersion,
                                            BSTR definitionsFolder, VARIANT_BOOL* succeeded) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertFile(BSTR csvPath, BSTR kind, BSTR formVersion,
                                                  BSTR definitionsFolder, BSTR softwareName,
                                                  BSTR producerName, BSTR outputFolder,
                                                  VARIANT_BOOL* succeeded) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertData(VARIANT data, BSTR kind, BSTR formVersion,
                                                  BSTR definitionsFolder, BSTR softwareName,
                                                  BSTR producerName, VARIANT_BOOL* succeeded) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorText(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Errors(ITovrelErrors** errors) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Documents(ITovrelDocuments** documents) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WrittenFiles(ITovrelTexts** files) = 0;
};
