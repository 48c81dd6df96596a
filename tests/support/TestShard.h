// The share of a test's many cases that this process runs, for a test folder
// whose tests are spread over processes (MORVANE_TEST_SHARDS in its
// CMakeLists.txt sets MORVANE_TEST_SHARD=i/n for each of them).
#pragma once

namespace morvane::test {

// Whether case `k` (counted from 1) is this process's: with
// MORVANE_TEST_SHARD=i/n every k with (k - 1) % n == i - 1; without it, every
// k.
bool InThisShard(int k);

}  // namespace morvane::test
