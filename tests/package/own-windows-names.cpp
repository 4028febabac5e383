// A program with Windows-type names of its own in the global namespace, as
// another library's shims give them, builds and links with both of the
// library's interfaces: the plain one and the COM-shaped facade.
#include <cstdint>

typedef long LONG;
typedef long HRESULT;
typedef unsigned short* BSTR;
typedef unsigned long ULONG;
struct VARIANT {
    int kind;
};
extern "C" BSTR SysAllocString(const unsigned short*) {
    return nullptr;
}
extern "C" void SysFreeString(BSTR) {}

#include <tovrel/component/Converter.h>
#include <tovrel/tovrel.h>

int main() {
    const LONG own = 1;
    const HRESULT alsoOwn = 0;
    VARIANT variant{2};
    tovrel::com::HRESULT created = tovrel::com::E_FAIL;
    tovrel::com::CDICsvConvXML* object = nullptr;
    created = tovrel::Converter::CreateInstance(&object);
    if (object != nullptr)
        object->Release();
    const bool known = !tovrel::Message("HCD6034E").empty();
    return (own + alsoOwn + variant.kind == 3 && created == tovrel::com::S_OK && known &&
            SysAllocString(nullptr) == nullptr)
               ? 0
               : 1;
}
