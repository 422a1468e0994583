// Storage: one SQL interface over the two database engines (SQLite embedded, PostgreSQL
// shared). Statements use "?" placeholders and bound values only; the PostgreSQL backend
// rewrites them to $n. Values travel as Variants: null, integer, float, string; a date-time
// parameter is bound as "YYYY-MM-DD HH:MM:SS" text (sql_value.h), which both engines compare
// and order correctly, and comes back as that text.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace zel::appserver {

enum class Dialect { SQLite, PostgreSQL };

// A database address as logs and messages may show it: the password of a PostgreSQL address
// ("postgresql://user:SECRET@host/db", "...?password=SECRET", "host=h password='SECRET'")
// becomes "***". An address it cannot read is cut at "password" rather than shown whole.
std::string RedactDatabaseUrl(const std::string& url);

// Prepared statements a connection keeps at most (per connection).
inline constexpr size_t kMaxPreparedStatements = 256;

// How long a transaction waits for a free connection and, on SQLite, for the write lock,
// before it gives up with DbError(Busy).
inline constexpr std::chrono::milliseconds kDefaultBusyWait{10000};

using SqlParams = std::vector<Variant>;
using SqlRow = std::vector<Variant>;

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t affected = 0;  // rows changed by INSERT/UPDATE/DELETE
};

// One column of a row being read by SqlConnection::Query. A text points into the engine's
// buffer and is valid only while the row is being handed over.
struct SqlCell {
    enum class Kind { Null, Integer, Float, Text };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view text;

    bool IsNull() const { return kind == Kind::Null; }
    // The value as an owned Variant (a text is copied).
    Variant ToVariant() const;
    // The cell of a stored value; a text cell points into `v`, which must outlive it.
    static SqlCell Of(const Variant& v);
};

// Receives the rows of a query one by one, all columns at once.
using SqlRowSink = std::function<void(std::span<const SqlCell> row)>;

// A database failure, classified so the dispatcher can name it to the client.
class DbError : public std::runtime_error {
  public:
    enum class Kind {
        UniqueViolation,      // a duplicate key
        ForeignKeyViolation,  // a row in use, or a reference to a missing row
        ConstraintViolation,  // a check, trigger or exclusion constraint
        Retryable,            // busy, deadlock, serialization: the transaction may be re-run
        Busy,                 // the connection or the write lock stayed taken past the wait
        Unavailable,          // the connection is broken or cannot be made
        Other,
    };
    DbError(Kind kind, const std::string& what, std::string constraint = {})
        : std::runtime_error(what), m_kind(kind), m_constraint(std::move(constraint)) {}
    Kind kind() const { return m_kind; }
    // Name of the violated constraint or trigger message, when the engine tells it.
    const std::string& constraint() const { return m_constraint; }

  private:
    Kind m_kind;
    std::string m_constraint;
};

// Who a write transaction runs for: the session's operator, the workstation's address, the
// method called and the server clock of the call ("YYYY-MM-DD HH:MM:SS"). The meeting
// history's triggers read it inside the transaction; empty fields when no call set it (start-up,
// demo data, administration commands).
struct WriteStamp {
    std::string op;
    std::string address;
    std::string method;
    std::string when;
};

// One open connection. Used by one thread at a time (the pool hands it out).
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement; prepared once per connection and reused. Throws DbError.
    virtual SqlResult Exec(const std::string& sql, const SqlParams& params = {}) = 0;
    // Runs a SELECT and hands each row to `sink` as it is read, without collecting the rows
    // (large results written straight into a reply). The sink must not run statements on
    // this connection; one that tries gets a DbError. Throws DbError.
    virtual void Query(const std::string& sql, const SqlParams& params, const SqlRowSink& sink);
    // Runs several statements without parameters (schema scripts). Throws DbError.
    virtual void ExecScript(const std::string& sql) = 0;
    // A write transaction takes the write lock at once (SQLite BEGIN IMMEDIATE), so two
    // writers never deadlock upgrading a read lock.
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // False once the connection is known to be broken; the pool then drops it.
    virtual bool Usable() const { return true; }
    // True inside a transaction begun with write = true.
    bool Writing() const { return m_writing; }
    // Prepared statements the connection holds now; never more than kMaxPreparedStatements.
    virtual size_t PreparedStatements() const { return 0; }
    // Sets who the open transaction writes for; it holds until the transaction ends (the
    // next Begin starts without one).
    virtual void SetWriteStamp(const WriteStamp& stamp) { m_stamp = stamp; }
    const WriteStamp& writeStamp() const { return m_stamp; }

  protected:
    // Throws DbError when a statement is run from inside a Query's sink.
    void RefuseWhileReading(const std::string& sql) const;

    bool m_writing = false;  // set by Begin, cleared by Commit and Rollback
    bool m_reading = false;  // a Query is handing rows to its sink
    WriteStamp m_stamp;      // cleared by Begin
};

// A pool of connections to one database, and the transaction runner every method uses.
class Database {
  public:
    using Factory = std::function<std::unique_ptr<SqlConnection>()>;

    // url: "sqlite:PATH", "sqlite::memory:", "postgresql://..." / "postgres://..." or a
    // PostgreSQL conninfo ("host=... dbname=..."). Opens one connection at once so a bad
    // address fails here. Throws DbError(Unavailable) with a readable message, which never
    // holds the address's password.
    static std::unique_ptr<Database> Open(const std::string& url, int poolSize,
                                          std::chrono::milliseconds busyWait = kDefaultBusyWait);

    Database(Dialect dialect, Factory factory, int poolSize, bool serializeWriters,
             std::chrono::milliseconds busyWait = kDefaultBusyWait);
    ~Database();

    Dialect dialect() const { return m_dialect; }

    // Runs fn(conn) inside one transaction: commits when fn returns, rolls back when it
    // throws (the exception goes on). A busy or deadlocked transaction is re-run a few times
    // within the busy wait; waiting for a connection or the write lock longer than that ends
    // in DbError(Busy).
    template <class F>
    auto Transact(bool write, F&& fn) -> decltype(fn(std::declval<SqlConnection&>()));

    // A connection that answers a trivial query.
    bool Ping();

  private:
    class Lease {
      public:
        Lease(Database& db, std::unique_ptr<SqlConnection> conn)
            : m_db(db), m_conn(std::move(conn)) {}
        ~Lease() { m_db.release(std::move(m_conn)); }
        SqlConnection& operator*() { return *m_conn; }

      private:
        Database& m_db;
        std::unique_ptr<SqlConnection> m_conn;
    };
    using Deadline = std::chrono::steady_clock::time_point;
    Lease acquire(Deadline deadline);
    void release(std::unique_ptr<SqlConnection> conn);
    [[noreturn]] void busy(const char* what) const;

    Dialect m_dialect;
    Factory m_factory;
    int m_poolSize;
    bool m_serializeWriters;
    std::chrono::milliseconds m_busyWait;
    std::mutex m_poolMutex;
    std::condition_variable m_poolFree;
    std::vector<std::unique_ptr<SqlConnection>> m_idle;
    int m_open = 0;
    std::timed_mutex m_writeMutex;  // SQLite: one writer at a time inside this process
};

template <class F>
auto Database::Transact(bool write, F&& fn) -> decltype(fn(std::declval<SqlConnection&>())) {
    constexpr int kAttempts = 5;
    const Deadline deadline = std::chrono::steady_clock::now() + m_busyWait;
    for (int attempt = 1;; ++attempt) {
        std::unique_lock<std::timed_mutex> writeLock(m_writeMutex, std::defer_lock);
        if (write && m_serializeWriters && !writeLock.try_lock_until(deadline))
            busy("the write lock");
        Lease lease = acquire(deadline);
        SqlConnection& conn = *lease;
        try {
            conn.Begin(write);
            if constexpr (std::is_void_v<decltype(fn(conn))>) {
                fn(conn);
                conn.Commit();
                return;
            } else {
                auto result = fn(conn);
                conn.Commit();
                return result;
            }
        } catch (const DbError& e) {
            conn.Rollback();
            if (e.kind() != DbError::Kind::Retryable || attempt == kAttempts ||
                std::chrono::steady_clock::now() >= deadline)
                throw;
        } catch (...) {
            conn.Rollback();
            throw;
        }
    }
}

}  // namespace zel::appserver
