#pragma once
// The posting benchmark's SQLite floors: the same posting as a database
// makes it, in the journal modes and with the flushing compared.

#include "bench_support.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

// A posting as a database makes it: the posting's four statements (the
// charge record, the account's charges to date, the total outstanding, the
// history line) in one transaction, in a database of its own with the
// journal mode and flushing asked for, on a connection kept open.
class SqlitePosting {
public:
    SqlitePosting(const std::string& path, const char* journalMode, const char* synchronous)
    {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            Die("open");
        Exec((std::string("PRAGMA journal_mode=") + journalMode).c_str());
        Exec((std::string("PRAGMA synchronous=") + synchronous).c_str());
        Exec("CREATE TABLE charges(client TEXT, staff TEXT, minutes INTEGER, amount INTEGER)");
        Exec("CREATE TABLE accounts(client TEXT PRIMARY KEY, charges INTEGER)");
        Exec("CREATE TABLE totals(outstanding INTEGER)");
        Exec("CREATE TABLE history(time TEXT, action TEXT, client TEXT, staff TEXT, "
             "minutes INTEGER, amount INTEGER, charges INTEGER, total INTEGER)");
        Exec("INSERT INTO accounts VALUES('Program', 0)");
        Exec("INSERT INTO totals VALUES(0)");
        Prepare("INSERT INTO charges VALUES('Program', 'Design', ?1, ?2)", &charge_);
        Prepare("UPDATE accounts SET charges = charges + ?1 WHERE client = 'Program'", &account_);
        Prepare("UPDATE totals SET outstanding = outstanding + ?1", &total_);
        Prepare("INSERT INTO history SELECT datetime('now'), 'post', 'Program', 'Design', ?1, ?2, "
                "(SELECT charges FROM accounts WHERE client = 'Program'), "
                "(SELECT outstanding FROM totals)",
                &history_);
    }
    ~SqlitePosting()
    {
        for (sqlite3_stmt* statement : {charge_, account_, total_, history_})
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    double Post(std::int64_t minutes, std::int64_t charge)
    {
        const auto start = Clock::now();
        Exec("BEGIN");
        Step(charge_, {minutes, charge});
        Step(account_, {charge});
        Step(total_, {charge});
        Step(history_, {minutes, charge});
        Exec("COMMIT");
        return MillisecondsSince(start);
    }

private:
    void Exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Die(sql);
    }
    void Prepare(const char* sql, sqlite3_stmt** statement)
    {
        if (sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) != SQLITE_OK)
            Die(sql);
    }
    void Step(sqlite3_stmt* statement, std::initializer_list<std::int64_t> values)
    {
        int at = 0;
        for (const std::int64_t value : values)
            sqlite3_bind_int64(statement, ++at, value);
        if (sqlite3_step(statement) != SQLITE_DONE)
            Die("step");
        sqlite3_reset(statement);
    }
    [[noreturn]] void Die(const char* what)
    {
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db_));
        std::exit(1);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* charge_ = nullptr;
    sqlite3_stmt* account_ = nullptr;
    sqlite3_stmt* total_ = nullptr;
    sqlite3_stmt* history_ = nullptr;
};

// The databases beside the program: the first keeps the posting's guarantee.
struct SqliteKind {
    const char* file;
    const char* journalMode;
    const char* synchronous;
    const char* label;
};
constexpr SqliteKind kSqliteKinds[] = {
    {"extra.sqlite", "DELETE", "EXTRA",
     "SQLite EXTRA, rollback journal (the same guarantee)"},
    {"full.sqlite", "DELETE", "FULL",
     "SQLite FULL, rollback journal (a power cut may undo a confirmed commit)"},
    {"wal.sqlite", "WAL", "FULL",
     "SQLite FULL, WAL (one flush; the data files flushed at checkpoints)"},
};
