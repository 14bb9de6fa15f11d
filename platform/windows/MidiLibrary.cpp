// The library is bound once, at start-up, from the data folder beside the program: its path is
// made absolute from the program's own, so no folder of the search path (the working one among
// them) can stand in for it.
#include "MidiLibrary.h"

#include <filesystem>
#include <string>

#include "Errors.h"
#include "GuruGuruSMF.h"
#include "Translate.h"

#include "Win32.h"

namespace {

using TEntry = std::int32_t(__cdecl*)();
using TSetDevice = std::int32_t(__cdecl*)(std::int32_t, std::int32_t);

TSetDevice SetDevice = nullptr;
TEntry Stop = nullptr;
TEntry Free = nullptr;

std::filesystem::path ProgramFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0)
      throw EPlatformError("GetModuleFileNameW: " + SystemMessage(GetLastError()));
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

template <class T> T EntryPoint(HMODULE library, const char* name, const std::string& file) {
  FARPROC entry = GetProcAddress(library, name);
  if (entry == nullptr)
    throw EPlatformError(TrFormat("the MIDI library %1$s has no entry point %2$s: %3$s", file, name,
                                  SystemMessage(GetLastError())));
  return reinterpret_cast<T>(reinterpret_cast<void*>(entry));
}

template <class T> T Bound(T entry, const char* name) {
  if (entry == nullptr)
    throw ENotSupported(std::string(name) + ": the MIDI library is not bound");
  return entry;
}

} // namespace

void BindMidiLibrary() {
  const std::filesystem::path path = ProgramFolder() / L"dat" / L"GuruGuruSMF.dll";
  const std::string file = Utf8FromWide(path.native());
  // Only the named file, and the DLLs it needs from the system's own folder.
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr)
    throw EPlatformError(
        TrFormat("cannot load the MIDI library %1$s: %2$s", file, SystemMessage(GetLastError())));
  SetDevice = EntryPoint<TSetDevice>(library, "GGSSetDevice", file);
  Stop = EntryPoint<TEntry>(library, "GGSStop", file);
  Free = EntryPoint<TEntry>(library, "GGSFree", file);
}

extern "C" {

std::int32_t GGSSetDevice(std::int32_t device, std::int32_t flags) {
  return Bound(SetDevice, "GGSSetDevice")(device, flags);
}

std::int32_t GGSStop() {
  return Bound(Stop, "GGSStop")();
}

std::int32_t GGSFree() {
  return Bound(Free, "GGSFree")();
}
}
