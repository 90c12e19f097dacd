// Reads the hourly met file record by record and writes its listing through the runtime.
#include "daylist/lister.h"

#include <vector>

#include "daylist/day_block.h"
#include "metfile/met_record.h"

namespace daylist {

void ListMetFile(common::Runtime& runtime) {
  metfile::HeaderBytes header_bytes{};
  runtime.ReadRecord(kMetFileUnit, header_bytes, common::AtEnd::kError);
  runtime.Write(kScreenUnit, HeaderLineLayout(), HeaderLineValues(metfile::DecodeHeaderRecord(header_bytes)));

  const common::Layout day_block = DayBlockLayout();
  metfile::DailyBytes day_bytes{};
  std::vector<common::OutValue> values;
  while (runtime.ReadRecord(kMetFileUnit, day_bytes, common::AtEnd::kBranch)) {
    DayBlockValues(metfile::DecodeDailyRecord(day_bytes), values);
    runtime.Write(kScreenUnit, day_block, values);
  }
  runtime.Stop();
}

}  // namespace daylist
