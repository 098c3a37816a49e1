// A stand-in for the card reader maker's library: the five calls with C linkage.
// What it does is set by environment variables, read at each call:
//   FAKE_TERMB_INIT  value CVR_InitComm returns (default 1)
//   FAKE_TERMB_CARD  file whose bytes CVR_Read_Content copies to "wz.txt" in the
//                    working folder, as the real library writes there; unset: no file
//   FAKE_TERMB_READ  "fail": CVR_Read_Content returns 0 and writes nothing
//   FAKE_TERMB_LOG   file to which every call appends a line (the read adds the
//                    working folder it wrote into)
// Built without CVR_Authenticate (FAKE_TERMB_WITHOUT_AUTHENTICATE) it is a library that
// lacks a call.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string env(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "";
}

void log(const std::string &line) {
    const std::string path = env("FAKE_TERMB_LOG");
    if (path.empty()) return;
    std::ofstream out(path, std::ios::app);
    out << line << '\n';
}

std::string workingFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "?";
}

}  // namespace

FAKE_EXPORT int CVR_InitComm(int port) {
    log("CVR_InitComm " + std::to_string(port));
    const std::string v = env("FAKE_TERMB_INIT");
    return v.empty() ? 1 : std::atoi(v.c_str());
}

FAKE_EXPORT int CVR_CloseComm() {
    log("CVR_CloseComm");
    return 1;
}

FAKE_EXPORT int GetManuID(char *buffer) {
    log("GetManuID");
    std::strcpy(buffer, "FAKE-0001");
    return 1;
}

#ifndef FAKE_TERMB_WITHOUT_AUTHENTICATE
FAKE_EXPORT int CVR_Authenticate() {
    log("CVR_Authenticate");
    return 1;
}
#endif

FAKE_EXPORT int CVR_Read_Content(int active) {
    log("CVR_Read_Content " + std::to_string(active) + " in " + workingFolder());
    if (env("FAKE_TERMB_READ") == "fail") return 0;
    const std::string source = env("FAKE_TERMB_CARD");
    if (source.empty()) return 1;
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out("wz.txt", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return out ? 1 : 0;
}
