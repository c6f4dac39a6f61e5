#include "platform/posix/login_store.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/program.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/posix/env.h"
#include "platform/process.h"

namespace lumivale::posix {

namespace fs = std::filesystem;

namespace {

// Strips spaces and tabs only. The early return matters: substr throws when given npos as its
// start.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Calls `visit(key, value)` for each key of the entry's main group, in
// order, until it returns true.
template <typename Visit>
void main_group_keys(std::string_view text, Visit visit) {
    bool in_main_group = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string line(text.substr(0, end));
        // Clamped because a last line may lack its newline: for "a=b", end is 3 and 3 characters
        // are removed, not 4, which leaves the text empty and ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = trimmed(line);
        if (t.empty() || t.front() == '#') continue;
        if (t.front() == '[') {
            // Any other group header clears the flag, so an Exec key in a later group is not taken
            // for the program's own.
            in_main_group = t == "[Desktop Entry]";
            continue;
        }
        const auto eq = t.find('=');
        if (!in_main_group || eq == std::string::npos) continue;
        // Only the first '=' splits, so "Exec=app --x=1" gives the value "app --x=1".
        if (visit(trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1)))) return;
    }
}

// True when the entry's main group switches it off: Hidden=true, the user's
// way of switching an autostart entry off without deleting it, or
// X-GNOME-Autostart-enabled=false, which GNOME's session settings write.
// The first of each key counts.
bool switched_off_in(std::string_view text) {
    std::optional<bool> hidden, enabled;
    main_group_keys(text, [&](const std::string& key, const std::string& value) {
        if (key == "Hidden" && !hidden) hidden = value == "true";
        if (key == "X-GNOME-Autostart-enabled" && !enabled) enabled = value != "false";
        return false;
    });
    return hidden.value_or(false) || !enabled.value_or(true);
}

// TryExec: the Exec line's program, its string escapes, quoting and %%
// undone, then escaped again as a plain string value. A session skips the
// entry once that file is gone (the package removed).
std::string try_exec_value(const std::string& exec) {
    std::string s;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (c == '\\' && i + 1 < exec.size()) {
            c = exec[++i];
            if (c == 's')
                c = ' ';
            else if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
            else if (c == 'r')
                c = '\r';
        }
        s += c;
    }
    std::string program;
    if (!s.empty() && s.front() == '"') {
        for (std::size_t i = 1; i < s.size() && s[i] != '"'; ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) ++i;
            program += s[i];
        }
    } else {
        program = s.substr(0, s.find(' '));
    }
    std::string path;
    for (std::size_t i = 0; i < program.size(); ++i) {
        if (program[i] == '%' && i + 1 < program.size() && program[i + 1] == '%') ++i;
        path += program[i];
    }
    return desktop_string_value(path);
}

// Characters that an Exec program's path holds only escaped.
bool needs_exec_escapes(std::string_view path) { return path.find_first_of("\"`$\\%") != std::string_view::npos; }

constexpr std::string_view LINK_PREFIX = "lumivale-";

std::string path_hash(std::string_view path) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : path) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = digits[h & 15];
    return out;
}

}  // namespace

std::optional<fs::path> autostart_entry_path() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is ignored.
    const std::string xdg = env_text("XDG_CONFIG_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "autostart" / "lumivale.desktop";
    const std::string home = env_text("HOME");
    if (!home.empty()) return fs::path(home) / ".config" / "autostart" / "lumivale.desktop";
    return std::nullopt;
}

std::string autostart_entry_text(const std::string& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lumivale\n"
           "Exec=" +
           exec +
           "\n"
           "TryExec=" +
           try_exec_value(exec) +
           "\n"
           "Icon=lumivale\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string desktop_exec_command(const std::string& program) {
    if (!is_utf8(program)) throw LoginEntryError("the program's path is not UTF-8");
    // The quoting of an argument, with field codes kept out...
    std::string quoted = "\"";
    for (const char c : program) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '=') throw LoginEntryError("an Exec program path cannot hold '='");
        if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F)
            throw LoginEntryError("the program's path holds a control character");
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // ...then the escapes of a string value, which readers undo first.
    return desktop_string_value(quoted);
}

std::string desktop_string_value(std::string_view text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

fs::path XdgAutostartStore::links_dir() const {
    // The entry is <config>/autostart/lumivale.desktop.
    return entry_.parent_path().parent_path() / PROGRAM_NAME / "login";
}

std::string XdgAutostartStore::launch_path(const std::string& program) const {
    if (!needs_exec_escapes(program)) return program;
    const fs::path link = links_dir() / (std::string(LINK_PREFIX) + path_hash(program));
    const std::u8string text = link.u8string();
    const std::string link_text(text.begin(), text.end());
    if (needs_exec_escapes(link_text)) throw LoginEntryError("no path for the program that launchers would find");
    return link_text;
}

void XdgAutostartStore::remove_links(const fs::path& keep) const {
    std::error_code ec;
    for (fs::directory_iterator it(links_dir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.rfind(LINK_PREFIX, 0) != 0 || !it->is_symlink(kind) || it->path() == keep) continue;
        std::error_code gone;
        fs::remove(it->path(), gone);
    }
}

void XdgAutostartStore::link_program() const {
    const std::u8string text = program_.u8string();
    const std::string program(text.begin(), text.end());
    const fs::path link = launch_path(program);
    remove_links(link);
    if (link == program_) return;
    std::error_code ec;
    fs::create_directories(link.parent_path(), ec);
    if (ec) throw LoginEntryError("cannot create " + link.parent_path().string() + ": " + ec.message());
    // Made beside it and renamed over it: a link of an earlier place is
    // replaced in one step.
    fs::path temp = link;
    temp += ".tmp-" + std::to_string(this_process_id());
    fs::remove(temp, ec);
    fs::create_symlink(program_, temp, ec);
    if (!ec) fs::rename(temp, link, ec);
    if (ec) {
        std::error_code gone;
        fs::remove(temp, gone);
        throw LoginEntryError("cannot link the program at " + link.string() + ": " + ec.message());
    }
}

std::string XdgAutostartStore::command_for(const std::string& program) const {
    return desktop_exec_command(launch_path(program));
}

std::optional<std::string> XdgAutostartStore::text() const {
    if (!is_regular_file_at(entry_)) return std::nullopt;
    return read_file_contents(entry_);
}

bool XdgAutostartStore::registered() { return text().has_value(); }

bool XdgAutostartStore::switched_off() {
    const std::optional<std::string> t = text();
    return t && switched_off_in(*t);
}

void XdgAutostartStore::register_command(const std::string& exec) {
    // One line: anything else would add keys of its own to the entry.
    if (exec.find_first_of("\r\n") != std::string::npos) throw LoginEntryError("Exec value spans lines");
    link_program();
    std::error_code ec;
    fs::create_directories(entry_.parent_path(), ec);
    if (ec) throw LoginEntryError("cannot create " + entry_.parent_path().string() + ": " + ec.message());
    try {
        // The whole entry: a Hidden or GNOME switch-off goes with the old one.
        replace_file_contents(entry_, autostart_entry_text(exec));
    } catch (const std::runtime_error& e) {
        throw LoginEntryError(e.what());
    }
}

void XdgAutostartStore::unregister() {
    std::error_code ec;
    fs::remove(entry_, ec);
    if (!fs::exists(entry_, ec)) remove_links({});
}

std::optional<std::string> XdgAutostartStore::registered_command() {
    const std::optional<std::string> t = text();
    if (!t) return std::nullopt;
    std::string exec;
    main_group_keys(*t, [&](const std::string& key, const std::string& value) {
        if (key != "Exec") return false;
        exec = value;
        return true;
    });
    return exec;
}

std::unique_ptr<LoginStore> autostart_store(std::optional<fs::path> entry) {
    if (!entry) return nullptr;
    return std::make_unique<XdgAutostartStore>(std::move(*entry));
}

}  // namespace lumivale::posix
