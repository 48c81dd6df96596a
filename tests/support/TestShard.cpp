#include "support/TestShard.h"

#include <cstdio>
#include <cstdlib>

namespace morvane::test {

bool InThisShard(int k) {
    const char* shard = std::getenv("MORVANE_TEST_SHARD");
    int index = 1, count = 1;
    if (shard == nullptr || std::sscanf(shard, "%d/%d", &index, &count) != 2 || count < 1) {
        return true;
    }
    return (k - 1) % count == index - 1;
}

}  // namespace morvane::test
