// The writes of one import or migration, in transactions of a few hundred
// new entries: a process killed at any moment leaves whole entries only,
// and running again adds what is missing. Messages run once every few dozen
// rows (a look at the queue costs more than an insert); the batch is
// committed first when a click, key or posted message waits, so that a
// handler running in the yield finds the catalogue free to write.
#pragma once

#include <functional>
#include <string>

#include "runtime/data/data.h"
#include "sorvane/catalogue/module_state.h"

namespace sorvane::maintenance {

class Batch {
public:
    static constexpr int kRows = 5000;
    static constexpr int kRowsPerYield = 64;

    // `listed`: the state whose ResultList shows the entries added, which
    // lose their records when their batch is rolled back.
    explicit Batch(rt::data::Data& data, catalogue::ModuleState* listed = nullptr);
    ~Batch();  // rolls back a batch still open
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Begins a transaction unless one is open. False (Failure() says why)
    // when it cannot.
    bool Open();
    // One more entry stored in the open batch; commits a full one.
    bool Added();
    // Called once per row: at the first row and every kRowsPerYield rows,
    // commits when input waits, then runs `yield` and sets `pumped`. False
    // when the run must stop: `closing` when the yield asked to, else
    // Failure() says what failed.
    bool Pace(const std::function<bool()>& yield, bool& closing, bool& pumped);
    // A write failed: the open batch is rolled back, `what` is the failure.
    void Fail(const std::wstring& what);
    // The next row yields again (a new phase starts from its first row).
    void RestartYields() { rows_ = 0; }
    // Commits the open batch.
    bool Finish();

    int Stored() const { return stored_; }  // entries committed
    const std::wstring& Failure() const { return failure_; }

private:
    bool Commit();
    void Drop();

    rt::data::Data& data_;
    catalogue::ModuleState* listed_;
    int pending_ = 0;      // entries in the open batch
    int rows_ = 0;         // rows seen since the last yield
    int listedAtOpen_ = 0;
    int stored_ = 0;
    std::wstring failure_;
};

}  // namespace sorvane::maintenance
