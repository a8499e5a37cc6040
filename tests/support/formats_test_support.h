// Helpers shared by the format tests: temporary folders (temp_dir.h), running outside tools,
// building small files by hand and reading pixels of 32-bit objects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "model/picture.h"
#include "support/objects.h"
#include "support/temp_dir.h"

namespace mirabel::test {

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command; its standard output, or nullopt-like empty with ok false.
inline bool RunCommand(const std::string& cmd, std::string* output = nullptr) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (output) *output = out;
    return rc == 0;
}

inline bool HaveTool(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1");
}

// A Python interpreter that has PIL (the Debian one when the first on the PATH lacks it).
inline std::string PythonWithPil() {
    for (const char* py : {"python3", "/usr/bin/python3"}) {
        if (RunCommand(std::string(py) + " -c 'import PIL' >/dev/null 2>&1")) return py;
    }
    return {};
}

// Pixel (x, y), top-down, of a 32-bit block as 0xAARRGGBB.
inline std::uint32_t Px(const std::uint8_t* dib32, int x, int y) {
    return ConstView32(dib32).Row(y)[x];
}

inline const std::uint8_t* ObjectDib(const CPicture& p, std::size_t i) {
    return p.objects.At(i)->Buffer()->Dib();
}

// Little-endian byte assembly for hand-made files.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& u8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Bytes& u16(unsigned v) {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    Bytes& u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        return u16(v >> 16);
    }
    Bytes& u16be(unsigned v) {
        u8((v >> 8) & 0xFF);
        return u8(v & 0xFF);
    }
    Bytes& u32be(std::uint32_t v) {
        u16be(v >> 16);
        return u16be(v & 0xFFFF);
    }
    Bytes& str(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<std::uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        b.resize(b.size() + n, 0);
        return *this;
    }
};

}  // namespace mirabel::test
