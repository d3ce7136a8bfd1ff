/*
 * Puts a file layer of its own between SQLite and the system's default one, so that chosen calls
 * can be answered with an error code while the rest reach real files. The constructor fills the
 * function table and registers it as the default. SQLite then opens files through Open, which
 * hands back a header with this layer's method table and places the real file behind it. Later
 * calls on the file find the injector through that header, ask it about the fault, and go on to
 * the real file. The fault and the counters sit in the injector and are shared by the files opened
 * through it.
 */
#include "tests/support/sqlite_fault_injector.h"

#include <cstddef>
#include <stdexcept>

namespace TestSupport {

// The wrapped file layer: each file is this header followed by the real
// layer's file; every call goes through to the real layer unless the
// injector's fault refuses it.
struct SqliteFaultInjector::Layer {
    // SQLite knows this block just as a sqlite3_file pointer, so `base` must stay the first member
    // for the casts below to hold. SQLite allocates the bytes and runs no constructor; Open fills
    // both fields.
    struct File {
        sqlite3_file base;
        SqliteFaultInjector* injector;
    };
    // With 8-byte pointers the header takes 16 bytes, and 16 % 16 is 0 where the strictest
    // alignment is 16. Another member could break this, and padding would be needed.
    static_assert(sizeof(File) % alignof(std::max_align_t) == 0, "the real file after the header must stay aligned");

    // One File further on is the first byte after the header, inside the same block, because
    // szOsFile asks for room for both.
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(file) + 1); }
    static SqliteFaultInjector& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file)->injector; }
    static SqliteFaultInjector& Of(sqlite3_vfs* vfs) { return *static_cast<SqliteFaultInjector*>(vfs->pAppData); }

    // True (and counted) when the current fault is `fault`; a one-time fault is spent.
    static bool Hit(SqliteFaultInjector& injector, Fault fault, bool once = false) {
        // A match is counted here, and perhaps spent, so callers test their other conditions
        // before they call Hit.
        if (injector.m_fault != fault) return false;
        ++injector.m_hits;
        // With the fault back at None, a retry of the same call goes through.
        if (once) injector.m_fault = Fault::None;
        return true;
    }

    // ---- files ----
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    // The fault belongs to the injector and not to one file: the first read on whichever file
    // comes next takes it, and the buffer is left untouched.
    static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        if (Hit(Of(f), Fault::ReadFails, true)) return SQLITE_IOERR_READ;
        return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        // Not a one-time fault: writes go on failing until Set changes it. Truncate, Sync and
        // Delete still reach the real layer on a full disk.
        if (Hit(Of(f), Fault::DiskFull)) return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
    static int Sync(sqlite3_file* f, int flags) {
        // Counted before the real call, so a sync that then fails counts too.
        ++Of(f).m_syncs;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
    // With `extend` zero SQLite merely asks whether the index page exists. Under DiskFull such a
    // call passes and is not counted, while under ReadOnlyMedia it is refused whatever `extend`
    // says.
    static int ShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
        // On a full disk the index pages cannot be allocated; on read-only
        // media the index file beside the database cannot be made.
        if (extend && Hit(Of(f), Fault::DiskFull)) return SQLITE_IOERR_SHMSIZE;
        if (Hit(Of(f), Fault::ReadOnlyMedia)) return SQLITE_CANTOPEN;
        return Real(f)->pMethods->xShmMap(Real(f), page, pageSize, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
        return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
    }

    static const sqlite3_io_methods METHODS;

    // ---- the layer ----
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        SqliteFaultInjector& injector = Of(vfs);
        auto* header = reinterpret_cast<File*>(file);
        // SQLite calls xClose after a failed open if the methods are set. Clearing them first
        // means the early returns below leave it nothing to close.
        header->base.pMethods = nullptr;
        header->injector = &injector;
        sqlite3_vfs* real = injector.m_real;
        // The other flags are kept: READWRITE | CREATE | MAIN_DB becomes READONLY | MAIN_DB.
        const int readOnly = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        // SQLite passes a null name for temporary files. They skip the open faults and stay
        // writable, also under ReadOnlyMedia.
        if (name != nullptr) {
            if (Hit(injector, Fault::OpenFails, true)) return SQLITE_CANTOPEN;
            // The flags are tested before Hit, so opening a journal or a read-only file does not
            // use up the one-time fault.
            if ((flags & SQLITE_OPEN_READWRITE) && (flags & SQLITE_OPEN_MAIN_DB) &&
                Hit(injector, Fault::OpenFallsBack, true))
                flags = readOnly;
            // A missing file is refused, as it would have to be created; an existing one opens
            // read-only. Both count as one hit, although the second open can succeed.
            if ((flags & SQLITE_OPEN_READWRITE) && injector.m_fault == Fault::ReadOnlyMedia) {
                int exists = 0;
                real->xAccess(real, name, SQLITE_ACCESS_EXISTS, &exists);
                ++injector.m_hits;
                if (!exists) return SQLITE_CANTOPEN;
                flags = readOnly;
            }
        }
        // The real layer gets the changed flags and reports through `outFlags`, which is how
        // SQLite learns that the database is read-only.
        const int code = real->xOpen(real, name, Real(file), flags, outFlags);
        // A real file with methods is closed through this layer, also after a failed open.
        if (Real(file)->pMethods != nullptr) header->base.pMethods = &METHODS;
        return code;
    }
    static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
        if (Hit(Of(vfs), Fault::ReadOnlyMedia)) return SQLITE_IOERR_DELETE;
        return Of(vfs).m_real->xDelete(Of(vfs).m_real, name, syncDir);
    }
    // Existence and access questions get the real answer under every fault.
    static int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
        return Of(vfs).m_real->xAccess(Of(vfs).m_real, name, flags, out);
    }
    static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        return Of(vfs).m_real->xFullPathname(Of(vfs).m_real, name, size, out);
    }
    static void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Of(vfs).m_real->xDlOpen(Of(vfs).m_real, name); }
    static void DlError(sqlite3_vfs* vfs, int size, char* out) { Of(vfs).m_real->xDlError(Of(vfs).m_real, size, out); }
    static void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
        return Of(vfs).m_real->xDlSym(Of(vfs).m_real, handle, symbol);
    }
    static void DlClose(sqlite3_vfs* vfs, void* handle) { Of(vfs).m_real->xDlClose(Of(vfs).m_real, handle); }
    static int Randomness(sqlite3_vfs* vfs, int size, char* out) {
        return Of(vfs).m_real->xRandomness(Of(vfs).m_real, size, out);
    }
    static int Sleep(sqlite3_vfs* vfs, int micros) { return Of(vfs).m_real->xSleep(Of(vfs).m_real, micros); }
    static int CurrentTime(sqlite3_vfs* vfs, double* out) { return Of(vfs).m_real->xCurrentTime(Of(vfs).m_real, out); }
    static int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
        return Of(vfs).m_real->xGetLastError(Of(vfs).m_real, size, out);
    }
    static int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
        return Of(vfs).m_real->xCurrentTimeInt64(Of(vfs).m_real, out);
    }
};

// The entries follow the field order of sqlite3_io_methods. The leading 3 is the version: it tells
// SQLite that the shared-memory calls (version 2) and Fetch and Unfetch (version 3) are present.
const sqlite3_io_methods SqliteFaultInjector::Layer::METHODS = {
    3,
    &Layer::Close,
    &Layer::Read,
    &Layer::Write,
    &Layer::Truncate,
    &Layer::Sync,
    &Layer::FileSize,
    &Layer::Lock,
    &Layer::Unlock,
    &Layer::CheckReservedLock,
    &Layer::FileControl,
    &Layer::SectorSize,
    &Layer::DeviceCharacteristics,
    &Layer::ShmMap,
    &Layer::ShmLock,
    &Layer::ShmBarrier,
    &Layer::ShmUnmap,
    &Layer::Fetch,
    &Layer::Unfetch,
};

SqliteFaultInjector::SqliteFaultInjector(Fault fault) : m_fault(fault) {
    sqlite3_initialize();
    // A null name asks for the current default. This must come before the registration below, or
    // the injector would find itself and forward its calls to itself.
    m_real = sqlite3_vfs_find(nullptr);
    // The layer forwards every call of the third version, which the files of
    // SQLite's own layer on this system answer.
    if (m_real == nullptr || m_real->iVersion < 2) throw std::runtime_error("no SQLite file layer to wrap");
    // Version 2 ends with xCurrentTimeInt64. The system-call fields of version 3 stay null, and
    // SQLite does not look at them.
    m_vfs.iVersion = 2;
    // SQLite allocates this many bytes for a file: with a header of 16 and a real file of 120, it
    // is 136.
    m_vfs.szOsFile = static_cast<int>(sizeof(Layer::File)) + m_real->szOsFile;
    m_vfs.mxPathname = m_real->mxPathname;
    m_vfs.zName = "heist-test-faults";
    m_vfs.pAppData = this;
    m_vfs.xOpen = &Layer::Open;
    m_vfs.xDelete = &Layer::Delete;
    m_vfs.xAccess = &Layer::Access;
    m_vfs.xFullPathname = &Layer::FullPathname;
    m_vfs.xDlOpen = &Layer::DlOpen;
    m_vfs.xDlError = &Layer::DlError;
    m_vfs.xDlSym = &Layer::DlSym;
    m_vfs.xDlClose = &Layer::DlClose;
    m_vfs.xRandomness = &Layer::Randomness;
    m_vfs.xSleep = &Layer::Sleep;
    m_vfs.xCurrentTime = &Layer::CurrentTime;
    m_vfs.xGetLastError = &Layer::GetLastError;
    m_vfs.xCurrentTimeInt64 = &Layer::CurrentTimeInt64;
    // The 1 makes this layer the default. SQLite keeps the pointer to m_vfs and no copy, so the
    // injector must stay at its address while registered. A throw here skips the destructor, which
    // is right as nothing was registered.
    if (sqlite3_vfs_register(&m_vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot register the fault layer");
}

SqliteFaultInjector::~SqliteFaultInjector() { sqlite3_vfs_unregister(&m_vfs); }

// Takes effect with the next call, also on files already open. The counters run on, and a one-time
// fault not yet met is simply replaced.
void SqliteFaultInjector::Set(Fault fault) { m_fault = fault; }

}  // namespace TestSupport
