/*
 * Groups catalogue writes into transactions and paces message handling. Open begins a transaction,
 * Added counts each stored entry and commits at kRows, Pace lets messages run, and Finish commits
 * the rest. Fail and the destructor roll back. Drop trims the listed ResultList back to its size
 * at Open, so records shown for a rolled-back batch disappear.
 */
#include "sorvane/maintenance/batch.h"

#include <windows.h>

#include "sorvane/maintenance/entries.h"

namespace sorvane::maintenance {
namespace {

// A click, a key or a posted message (a datagram, a hand-off) waits.
bool InputWaits() {
    // The high word lists the kinds of message now in the queue; nonzero means one of these waits.
    return HIWORD(GetQueueStatus(QS_MOUSEBUTTON | QS_KEY | QS_HOTKEY | QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0;
}

}  // namespace

Batch::Batch(rt::data::Data& data, catalogue::ModuleState* listed) : data_(data), listed_(listed) {}

Batch::~Batch() {
    if (data_.InTransaction()) {
        data_.Rollback();
        Drop();
    }
}

bool Batch::Open() {
    if (data_.InTransaction()) return true;
    if (!data_.BeginTrans()) {
        failure_ = DataErrorText(data_.error());
        return false;
    }
    pending_ = 0;
    // Kept so that Drop can shrink the list back.
    listedAtOpen_ = listed_ ? listed_->ResultCount : 0;
    return true;
}

bool Batch::Added() {
    ++pending_;
    // Commit runs only once pending_ reaches kRows.
    return pending_ < kRows || Commit();
}

bool Batch::Pace(const std::function<bool()>& yield, bool& closing, bool& pumped) {
    pumped = false;
    // rows_ is incremented after the test, so rows 0, 64, 128 and so on go on; other rows return
    // at once.
    if (rows_++ % kRowsPerYield != 0) return true;
    if (pending_ > 0 && InputWaits() && !Commit()) return false;
    pumped = true;
    if (yield()) return true;
    closing = true;
    return false;
}

bool Batch::Commit() {
    if (!data_.InTransaction()) return true;
    if (!data_.CommitTrans()) {
        // The engine rolled the batch back: its entries are not stored.
        failure_ = L"写入失败（" + DataErrorText(data_.error()) + L"）";
        Drop();
        return false;
    }
    // Stored grows only after a successful commit.
    stored_ += pending_;
    pending_ = 0;
    return true;
}

void Batch::Fail(const std::wstring& what) {
    failure_ = what;
    if (data_.InTransaction()) data_.Rollback();
    Drop();
}

bool Batch::Finish() { return Commit(); }

void Batch::Drop() {
    pending_ = 0;
    // There is nothing to trim when no list was given or it did not grow.
    if (!listed_ || listed_->ResultCount <= listedAtOpen_) return;
    listed_->ResultCount = listedAtOpen_;
    listed_->ResultList.SizeTo(listedAtOpen_);
}

}  // namespace sorvane::maintenance
