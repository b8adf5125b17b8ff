#pragma once
// Aging of every account (core/reading/balances_at.h) read from the dated
// history one month at a time, keeping for each client only what aging
// needs of it: its last line up to the period's end, the run of changes it
// can date back from there, and its first line after. What it gives is what
// BalancesAt and AgeCharges give over the whole ledger; a history it cannot
// age that way without keeping its lines (a line dated within the period
// after one beyond it, or dated changes whose sum may leave Money's range)
// it leaves to them.

#include "core/reading/balances_at.h"
#include "core/reading/history_files.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct AgedAccount {
    QByteArray client;
    AgedCharges aged;
};

class AgingReader {
public:
    // Aged at `atDay` (a Julian day). With `untilDay`, every account that
    // stood at the end of that day as the history tells it (BalancesAt);
    // without it, every account of `now` at its charges.
    AgingReader(std::optional<qint64> untilDay, qint64 atDay);
    void Add(const ViewedHistoryMonth& month);
    // The accounts in BalancesAt's order, each aged; nullopt where the
    // history must be aged over the whole ledger.
    std::optional<std::vector<AgedAccount>> Finish(const std::vector<AccountNow>& now) const;

private:
    struct Client {
        // Its last line up to the period's end.
        bool seen = false;
        bool deleted = false;
        std::size_t last = 0; // its position
        std::optional<Money> chargesAfter;
        // The dated changes that end at that line (none when it dates none).
        std::size_t runLength = 0;
        std::array<Money, kAgeBands> byAge{};
        Money dated;
        std::uint64_t runSize = 0; // the changes' sizes summed, in units
        // Its first line beyond the period's end.
        bool later = false;
        AccountSide after;
    };

    void Sound(const LedgerLine& line);
    void Damaged();
    void Commit(Client& client, const LedgerLine& line);
    AccountAt At(const Client* client, std::optional<Money> now) const;
    AgedCharges Aged(const Client* client, std::optional<Money> charges) const;
    const Client* Find(const QByteArray& name) const;

    std::optional<qint64> until_;
    qint64 atDay_;
    std::vector<Client> clients_;    // by ClientNumber
    std::vector<quint32> named_;     // client numbers in the order first named
    std::size_t count_ = 0;          // lines read
    std::size_t point_ = 0;          // one past the last line within the period
    std::optional<std::size_t> lastDamaged_; // within the period
    std::optional<qint64> previousDay_;      // the last sound line's date
    bool beyond_ = false;            // a line beyond the period's end read
    bool damagedBeyond_ = false;     // a damaged one among them
    bool wholeLedger_ = false;       // aging left to the whole ledger
};
