// The fixed identifiers and names under which the component is known to
// COM. The interface ids are IID_CDICsvConvXML (component/CDICsvConvXML.h)
// and those of the automation interfaces (AutomationInterfaces.h); the
// type library (TovrelLib.idl) repeats all of them.
#pragma once

#include <tovrel/platform/ComTypes.h>

namespace tovrel {

// {D76EB4A7-A0E5-470D-A16F-E0789DE6AF9B}
inline constexpr CLSID kClsidCDCCsvConvXML = {
    0xD76EB4A7, 0xA0E5, 0x470D, {0xA1, 0x6F, 0xE0, 0x78, 0x9D, 0xE6, 0xAF, 0x9B}};
// {C4DFB0FC-BE56-4F1D-8CCC-3BC2DEF4D144}
inline constexpr GUID kLibidTovrelLib = {
    0xC4DFB0FC, 0xBE56, 0x4F1D, {0x8C, 0xCC, 0x3B, 0xC2, 0xDE, 0xF4, 0xD1, 0x44}};
// {325F6D03-1A2F-4B44-B6A0-1AAFCF55B69D}: the module's application id; its
// application registration adds no keys.
inline constexpr GUID kAppidTovrel = {
    0x325F6D03, 0x1A2F, 0x4B44, {0xB6, 0xA0, 0x1A, 0xAF, 0xCF, 0x55, 0xB6, 0x9D}};

// The type library's version.
inline constexpr unsigned short kTypeLibMajor = 1;
inline constexpr unsigned short kTypeLibMinor = 0;

inline constexpr const wchar_t* kProgId = L"qlv.CDCCsvConvXML.1";
inline constexpr const wchar_t* kVersionIndependentProgId = L"qlv.CDCCsvConvXML";
inline constexpr const wchar_t* kClassDescription = L"CDCCsvConvXML Class";

// The class for automation hosts (AutomationConverter).
// {EDE994DB-3777-4170-9BCD-C584599B03BD}
inline constexpr CLSID kClsidConverter = {
    0xEDE994DB, 0x3777, 0x4170, {0x9B, 0xCD, 0xC5, 0x84, 0x59, 0x9B, 0x03, 0xBD}};
inline constexpr const wchar_t* kConverterProgId = L"Tovrel.Converter.1";
inline constexpr const wchar_t* kConverterVersionIndependentProgId = L"Tovrel.Converter";
inline constexpr const wchar_t* kConverterDescription = L"Tovrel Converter Class";

}  // namespace tovrel
