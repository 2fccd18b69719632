// A table of this thread's live objects, held through a plain thread-local
// pointer: a thread-local object with a destructor in a library breaks the
// heap when the thread ends after the library was unloaded. The table is
// made on first use and freed when it empties.
#pragma once

namespace tessavo {

template <typename Table, typename Tag>
class ThreadTable {
public:
    // The table, made when there is none.
    static Table& Get() {
        Table*& t = Slot();
        if (!t) t = new Table;
        return *t;
    }
    // The table, or null when there is none.
    static Table* Find() { return Slot(); }
    // Frees the table once nothing is left in it.
    static void Tidy() {
        Table*& t = Slot();
        if (t && t->empty()) {
            delete t;
            t = nullptr;
        }
    }

private:
    static Table*& Slot() {
        thread_local Table* table = nullptr;
        return table;
    }
};

}  // namespace tessavo
