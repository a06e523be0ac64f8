#include "com_apartment.h"

#include <objbase.h>

namespace mirelo::win32 {

ComApartment::ComApartment()
    : _initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
    if (_initialized) {
        CoUninitialize();
    }
}

} // namespace mirelo::win32
