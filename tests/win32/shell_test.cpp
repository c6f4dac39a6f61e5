// The taskbar query passes on what the shell reports.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/taskbar_query.h"
#include "platform/win32/shell.h"
#include "tests/win32/test_access.h"

TEST(Taskbar, DeclaresThe48ByteStructureOfA64BitProcess) {
    // With 8-byte handles: 4 for cbSize, 4 of padding, 8 for hWnd, 4 + 4 for uCallbackMessage and
    // uEdge, 16 for rc and 8 for lParam make 48.
    EXPECT_EQ(lumivale::win32::TestAccess::appbar_size(), 48u);
}

TEST(Taskbar, ReturnsWhatTheShellReports) {
    APPBARDATA data{};
    data.cbSize = sizeof(data);
    ::SHAppBarMessage(ABM_GETTASKBARPOS, &data);
    // Asks a second time, right after the direct call, so the comparison holds only while the
    // taskbar stays put between the two.
    lumivale::win32::ShellTaskbarQuery query;
    const lumivale::AppBarAnswer answer = query.query();
    EXPECT_EQ(answer.left, data.rc.left);
    EXPECT_EQ(answer.top, data.rc.top);
    EXPECT_EQ(answer.right, data.rc.right);
    EXPECT_EQ(answer.bottom, data.rc.bottom);
    EXPECT_EQ(answer.edge, data.uEdge);
    std::printf("shell taskbar answer: left %d top %d right %d bottom %d edge %u\n", answer.left, answer.top,
                answer.right, answer.bottom, answer.edge);
}
