// The writes of one import or migration, in transactions of a few hundred
// new entries: a process killed at any moment leaves whole entries only,
// and running again adds what is missing. A batch is committed early when
// a click, key or posted message waits, so that a handler running in the
// yield finds the catalogue free to write.
#pragma once

#include <string>

#include "runtime/data/data.h"
#include "sorvane/catalogue/module_state.h"

namespace sorvane::maintenance {

class Batch {
public:
    static constexpr int kRows = 500;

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
    // Before letting messages run: commits when input waits.
    bool BeforeYield();
    // A write failed: the open batch is rolled back, `what` is the failure.
    void Fail(const std::wstring& what);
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
    int listedAtOpen_ = 0;
    int stored_ = 0;
    std::wstring failure_;
};

}  // namespace sorvane::maintenance
