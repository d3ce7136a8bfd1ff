#pragma once
// Faults under SQLite on real files, for storage tests. While an injector
// lives, a file layer wrapped around SQLite's default one is the default, so
// every connection opened meanwhile (the key-value store's among them) reads
// and writes real files through it, suffering the fault set:
//   DiskFull       no write lands (SQLITE_FULL) and the log's shared index
//                  cannot grow, as on a full disk; reads work.
//   ReadOnlyMedia  files open read-only, no file can be created or deleted,
//                  and the log's shared index cannot be made, as on a
//                  read-only mount (file modes do not bind the superuser that
//                  tests run as, so they cannot stand in for it).
//   OpenFallsBack  the next read-write open of a database file fails once,
//                  as with a passing I/O error, and SQLite opens it read-only
//                  as it does then.
//   OpenFails      the next open of a named file fails once (SQLITE_CANTOPEN).
//   ReadFails      the next read fails once (SQLITE_IOERR_READ).
// Set(Fault::None) lifts the fault. Syncs() counts the files' syncs (the
// layer's xSync calls, faults or none), so a test can pin what a flush costs. Connections opened through the injector
// must be closed before it goes (the destructor unregisters the layer).
// One test thread uses it at a time.

#include <sqlite3.h>

namespace TestSupport {

class SqliteFaultInjector {
public:
    enum class Fault { None, DiskFull, ReadOnlyMedia, OpenFallsBack, OpenFails, ReadFails };

    explicit SqliteFaultInjector(Fault fault = Fault::None);
    ~SqliteFaultInjector();
    SqliteFaultInjector(const SqliteFaultInjector&) = delete;
    SqliteFaultInjector& operator=(const SqliteFaultInjector&) = delete;

    void Set(Fault fault);
    Fault Current() const { return m_fault; }
    // Operations the faults refused so far.
    int Hits() const { return m_hits; }
    // Syncs of files opened through the layer so far (a log's first sync
    // also syncs its directory inside SQLite's layer: one call here).
    int Syncs() const { return m_syncs; }

private:
    struct Layer;
    friend struct Layer;

    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_real = nullptr;
    Fault m_fault = Fault::None;
    int m_hits = 0;
    int m_syncs = 0;
};

}  // namespace TestSupport
