// Turning rows of mytable into records of the result list. No Windows
// headers.
#pragma once

#include "runtime/data/data.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/result_list.h"

namespace sorvane::catalogue {

// Copies the record set's current row into record i: slots 1-5, 8-11, 16-18
// and 23-27 from their fields, slot 22 the picture's file name. A field that
// is missing or has no value leaves its slot as it was; nothing happens when
// i is not a record of the list.
void CopyRowToRecord(const rt::data::Recordset& rs, ResultList& list, int i);

// Runs `query` on `data1` (keeping it in state.CurrentSql) and makes
// state.ResultList hold one record per row, in the order of the rows: the
// row ids at once, each record read when first asked for, as the row stood
// when listed. False, with the list empty, when no row came back or the
// query failed.
bool FillResultList(rt::data::Data& data1, const rt::data::Statement& query, ModuleState& state);

}  // namespace sorvane::catalogue
