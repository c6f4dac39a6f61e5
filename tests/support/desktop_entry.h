// Reading a desktop entry back the way a launcher does, for the tests: the
// escapes of a string value first, then the quoting of the Exec arguments,
// then the field codes.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumivale::testing {

// The keys of the [Desktop Entry] group, values as written.
inline std::map<std::string, std::string> desktop_entry_keys(std::istream& in) {
    std::map<std::string, std::string> keys;
    bool in_group = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            in_group = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (in_group && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// The argument vector an Exec value stands for; nullopt when it breaks the
// rules (an unknown escape, an unclosed quote, a lone '%' or a field code).
inline std::optional<std::vector<std::string>> exec_arguments(const std::string& value) {
    std::string s;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            s += value[i];
            continue;
        }
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case 's':
                s += ' ';
                break;
            case 'n':
                s += '\n';
                break;
            case 't':
                s += '\t';
                break;
            case 'r':
                s += '\r';
                break;
            case '\\':
                s += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    std::vector<std::string> args;
    std::string arg;
    bool have = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ' ') {
            if (have) args.push_back(arg);
            arg.clear();
            have = false;
        } else if (c == '"') {
            have = true;
            for (++i;; ++i) {
                if (i == s.size()) return std::nullopt;
                if (s[i] == '"') break;
                if (s[i] == '\\') {
                    if (++i == s.size()) return std::nullopt;
                    if (std::string("\"`$\\").find(s[i]) == std::string::npos) return std::nullopt;
                }
                if (s[i] == '%') {
                    if (++i == s.size() || s[i] != '%') return std::nullopt;
                }
                arg += s[i];
            }
        } else {
            have = true;
            if (c == '%') {
                if (++i == s.size() || s[i] != '%') return std::nullopt;
            }
            arg += s[i];
        }
    }
    if (have) args.push_back(arg);
    return args;
}

}  // namespace lumivale::testing
