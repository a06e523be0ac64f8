#pragma once

namespace mirelo::win32 {

// COM initialised on this thread as a single-threaded apartment (what the file dialogs and the
// clipboard need) for as long as the object lives.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool initialized() const { return _initialized; }

private:
    bool _initialized = false;
};

} // namespace mirelo::win32
