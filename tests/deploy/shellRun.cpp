// Starts a program through the shell, as scripts and control systems do
// (ShellExecuteEx, "open"), waits for it and exits with its exit code; 98
// when the shell cannot start it. Run under Wine.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: shellRun PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::string parameters;
    for (int i = 2; i < argc; ++i) parameters += std::string(i > 2 ? " " : "") + argv[i];
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = argv[1];
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExA(&info) || info.hProcess == nullptr) return 98;
    WaitForSingleObject(info.hProcess, 30000);
    DWORD code = 99;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}
