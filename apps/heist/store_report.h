#pragma once
// The store's lines of the report: catalogue size, coin balance, pending
// ledger entries, no-ads ownership and the purchases completed (in this run
// and confirmed on the platform store so far).

namespace Heist {

void PrintStore();

}  // namespace Heist
