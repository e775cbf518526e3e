// System libraries that nothing before the first frame needs (the database, the cryptography, the
// archives) are opened on their first use instead of with the program. Linked, each of them is
// loaded, mapped and bound before the first frame: libcrypto alone binds some 3,400 symbols then,
// each a lookup through every library loaded before it.
//
// Each library has a table of the functions we call (kit/crypto_library.h, kit/sqlite_library.h,
// kit/zip_library.h), typed from the library's own header, filled the first time it is asked for.
#pragma once

namespace kit {

// The address of `function` in the system library `fileName` (its soname), which is opened on the
// first call and stays loaded. A missing library or function ends the program with a message naming
// it, as the dynamic loader refused to start the program without it when it was linked.
void* systemLibraryFunction(const char* fileName, const char* function);

}  // namespace kit

// Inside a table struct: one member per function, of the function's own pointer type.
#define KIT_SYSTEM_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
// Inside a table's loader, with `table` the struct and `fileName` the library: fills one member.
#define KIT_SYSTEM_FUNCTION_RESOLVE(name) \
  table.name = reinterpret_cast<decltype(&::name)>(::kit::systemLibraryFunction(fileName, #name));
