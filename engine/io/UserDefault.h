// The key-value store: typed values under string keys in one SQLite database in the
// writable folder ("UserDefault.sqlite"). WAL journal; every set is its own committed
// transaction, handed to the operating system before the setter returns, so it survives
// the process being killed (synchronous=NORMAL: a power loss may lose the last sets, never
// the file; one in the middle of the thread's turn, below, may keep sets of the side log
// and lose some made just before them, each transaction still whole or absent). Writes
// that belong together go in a Transaction and commit together.
//
// No set ever waits for a disk sync or copies the log into the database: SQLite's
// automatic checkpoint is off, and a thread of the store's own (with its own connection)
// copies the log and starts it again in the writer's quiet moments, so the log stays small.
// A writer that never pauses (thousands of sets back to back) has the thread take its turn
// once each time the log reaches its limit (2048 pages, 2 MB in a file of 1 KiB pages).
// While the thread holds the turn (the copy of the log and the syncs that starting it
// again needs), sets do not wait for it: they go to a side log beside the database
// ("UserDefault.sqlite-side", one record per set or scope, handed to the operating system
// before the setter returns) and are held in memory, where getters find them; the writes
// after the turn move them into the database, a few at a time. A store opened after a kill
// takes what the side log still holds, when it is this database's (the database's id, in
// its header's application id, is in the side log's header too); a side log of another
// database, or without a header, is moved aside unread. A set too long for one side-log record
// (over 1 MiB) waits for the turn instead. checkpoint() copies the whole log into the
// database (the app going to the background); destroyInstance() does the same and closes
// the store (exit).
//
// One process at a time owns the data folder: the store holds an exclusive lock on
// "UserDefault.sqlite-lock" (flock; the kernel lets it go when the process ends, a kill
// included) from its open to its close. A store opened while another process holds it
// runs in memory and touches none of the folder's files: isPersistent() is false and
// heldElsewhere() names the owner. The desktop runner refuses to start on such a folder; the game
// (one process on a phone) goes on with values that are not saved. Every file the store
// makes or cuts is opened without following a symbolic link, and read only when it is a
// regular file, without waiting (a FIFO in its place is never waited for).
//
// A damaged database (a file that is not a database, a failed integrity check, an empty
// file beside a non-empty log, corruption found later) is moved aside with its log under a
// name of its own, every value that can still be read from it is salvaged into a fresh
// store, and the log says how many were saved and lost. The fresh store keeps the damaged
// one's id and applied generation when its header can still be read, so that a side log
// left beside it is taken as before (nothing already in the database is taken again);
// without them, the side log is moved aside. A store that cannot be opened for other
// reasons (a locked file, no folder, a link in the database's place) runs in memory:
// isPersistent() says so. A write that fails (a read-only file, a full disk) is reported
// through lastWriteFailed().
//
// A NaN real is stored as no value: the key then reads as absent, on every path.
//
// Main thread only (the checkpoint thread is internal).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    /// Checkpoints and closes the store; the next getInstance() opens it again (exit,
    /// tests, a change of writable path).
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    int64_t getLargeIntForKey(const std::string& key, int64_t defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setLargeIntForKey(const std::string& key, int64_t value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    /// Full path of the database file.
    std::string getFilePath() const;

    /// A transaction scope: the sets made while it is open are one SQLite transaction (or,
    /// begun while the checkpoint thread holds the turn, one record of the side log).
    /// Setters still write through (getters see the new values at once), but nothing is
    /// committed before the scope ends, through commit() or the object's destructor; a
    /// process killed inside the scope leaves none of its writes. Scopes nest: an inner
    /// scope joins the outermost, and only the end of the outermost commits. There is no
    /// rollback by choice: only if a write inside the scope fails is the scope given up,
    /// its remaining writes refused (lastWriteFailed()) and its end a rollback, so a
    /// booking is never half stored. Move-only. A store closed while a scope is open drops
    /// the scope's writes, as a kill would; the scope then does nothing.
    class Transaction {
    public:
        Transaction() = default;
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&& other) noexcept;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        /// Ends the scope (commits it when it is the outermost).
        ~Transaction();
        /// Ends the scope now; false when the commit failed (the reason is in
        /// lastWriteError()). A second call does nothing and returns true.
        bool commit();
        bool isOpen() const { return m_generation != 0; }

    private:
        friend class UserDefault;
        explicit Transaction(uint64_t generation) : m_generation(generation) {}
        uint64_t m_generation = 0;  // of the store it belongs to; 0 once ended
    };
    [[nodiscard]] Transaction transaction();
    bool isInTransaction() const;

    /// Copies the whole log into the database file and empties the log, so the database
    /// file alone holds every value. Waits for a background round in progress. False when
    /// the store is in memory, inside a transaction, or the checkpoint failed.
    bool checkpoint();

    /// False when the database could not be opened and the values live in memory, for this
    /// run only.
    bool isPersistent() const;
    /// When another process owns the data folder (holds its lock), so that this store runs
    /// in memory: that process ("another process (pid N)"); "" otherwise.
    std::string heldElsewhere() const;
    /// Whether the last set, delete or commit failed; a later write that succeeds clears it.
    bool lastWriteFailed() const;
    /// Why the last failed write failed ("" when none has).
    std::string lastWriteError() const;
    /// Writes that failed since the store was opened.
    int64_t failedWriteCount() const;

    /// What the background checkpoints have done, for tests and benchmarks.
    struct CheckpointStats {
        int64_t rounds = 0;      ///< checkpoints run by the store's thread
        int64_t turnsTaken = 0;  ///< of them, taken from a writer that had not paused (log at its limit)
        int64_t restarts = 0;    ///< times the thread started the log again
        int64_t writerWaits = 0; ///< sets that waited for a thread that had fallen behind
        int64_t logFrames = 0;   ///< pages in the log after the last commit
        int64_t setsAside = 0;   ///< sets put in the side log while the thread held the turn
        int64_t heldAside = 0;   ///< keys whose newest value is held there now
    };
    CheckpointStats checkpointStats() const;

    /// Called on the main thread each time a write is stored whole, handed to the operating
    /// system: a set or a delete outside a transaction, or the end of the outermost one. The
    /// runner's monkey counts them and may end the process there, between two bookings; the
    /// observer must not use the store. nullptr (the default) for none.
    using CommitObserver = void (*)();
    static void setCommitObserver(CommitObserver observer);

    /// When the thread starts a checkpoint in a quiet moment (log pages after a commit) and
    /// the limit at which it takes a busy writer's turn. Defaults 128 and 2048 pages (of
    /// 1 KiB in a new file). Tests lower them; applies to stores opened afterwards.
    static void setCheckpointLimits(int startAtFrames, int limitFrames);

    ~UserDefault();

private:
    UserDefault();
    void endTransaction(uint64_t generation, bool& ok);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    uint64_t m_generation;
};

}  // namespace engine
