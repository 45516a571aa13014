// Runs a configuration sheet (CZELKestrum::Config, CSharedKestrum::Config)
// from a test: the test works in it as a person would, then it is ended
// with one of its buttons, unless the test ended it.
#pragma once

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/dialog_driving.h"
#include "tests/support/modal.h"

// config runs the sheet (and returns what Config returns). Boxes that show
// before the sheet does (a page's fill failing, say) are answered by
// before; act then gets the sheet; afterwards, if it is still open, a click
// on the button endButton (IDOK, or IDCANCEL: the shared sheet's "Close")
// ends it.
inline BOOL RunConfig(const std::function<BOOL()>& config, const std::function<void(SheetView&)>& act,
                      int endButton, const std::vector<ModalScript::Handler>& before = {})
{
    ModalScript script;
    for (const ModalScript::Handler& handler : before)
        script.Then(handler);
    script.Then([&](QWidget* w) {
        SheetView sheet(w);
        act(sheet);
        if (w->isVisible())
            sheet.ClickButton(endButton);
    });
    const BOOL result = config();
    EXPECT_TRUE(script.Done()) << script.Handled() << " dialogs were answered";
    return result;
}
