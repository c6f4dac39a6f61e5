// A stand-in winhttp.dll, as someone might leave it beside the program in a
// folder anyone can write to. Loaded, it leaves the file "planted-marker"
// beside itself; its functions all fail.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) void* planted_fails() { return nullptr; }

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = ::GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    path.erase(path.find_last_of(L'\\') + 1);
    path += L"planted-marker";
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    return TRUE;
}
