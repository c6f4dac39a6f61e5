// What the Windows shell answers and does: the taskbar query, the browser.
#pragma once

#include "platform/browser.h"
#include "platform/taskbar_query.h"

namespace lumivale::win32 {

struct TestAccess;

class ShellTaskbarQuery final : public TaskbarQuery {
public:
    AppBarAnswer query() override;

private:
    friend struct TestAccess;
    // The size the query declares in cbSize.
    static std::uint32_t appbar_size();
};

class ShellBrowser final : public Browser {
public:
    // Web addresses only; anything else is not handed to the shell.
    void open(const std::string& url) override;
};

}  // namespace lumivale::win32
