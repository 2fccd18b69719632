// Form5, the progress window of the data migration: the phase, a bar that
// fills as rows are handled and a "total/current" counter. It has no title
// bar: the window follows the mouse dragged with the left button on its own
// surface.
#pragma once

#include <string>

#include "runtime/forms/form.h"
#include "sorvane/maintenance/migration.h"

namespace sorvane::maintenance {

class Form5 : public rt::forms::Form, public MigrationProgress {
public:
    static constexpr double kBarTwips = 6170;  // the fill at full width

    // The window definition of the program's resource FORM5.
    Form5();
    explicit Form5(rt::forms::Block definition);

    // The phase shown in Label1.
    void SetPhase(const std::wstring& caption) override;
    // The bar at dqshu / zongshu and the counter "zongshu/dqshu".
    void shuaxinjindu(int zongshu, int dqshu) override;

private:
    void Bind();
    double pressX_ = 0, pressY_ = 0;
};

}  // namespace sorvane::maintenance
