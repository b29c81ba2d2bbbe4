// Connective data: the numbered clause connectives and the records keyed by
// conjunctive function-word code. Rows read {English text, condition codes,
// kind codes}; records read {record codes, rows}.
#include <iterator>

#include "engine/cnj.h"

// Rows and their count, for a record initialiser.
#define CNJ_ROWS(rows) static_cast<int>(std::size(rows)), rows

// Ends every record array of the keyed table.
#define CNJ_END_RECORD {{}, 0, nullptr}

// A row's position is the number genGetConnective takes, so inserting or moving a row changes what
// the later numbers yield. Row 0 also answers every number outside the table. Rows that share a
// text can differ in kind: "that" stands at 2, 14 and 16 with kinds 214, 219 and 221, which
// attrConnectiveClass turns into 15, 12 and 13.
const ConnectiveRow ConnectiveTable[kConnectiveRows] = {
    {"", {}, {201}},                    // 0
    {"", {}, {202}},                    // 1
    {"that", {}, {214}},                // 2
    {"", {}, {208}},                    // 3
    {"", {}, {215}},                    // 4
    {"", {}, {227}},                    // 5
    {"for", {}, {207}},                 // 6
    {"of", {}, {210}},                  // 7
    {"because", {}, {203}},             // 8
    {"whether", {}, {216}},             // 9
    {"what", {}, {217}},                // 10
    {"the reason why", {}, {218}},      // 11
    {"so that", {}, {214}},             // 12
    {"in order to", {}, {215}},         // 13
    {"that", {}, {219}},                // 14
    {"for", {}, {220}},                 // 15
    {"that", {}, {221}},                // 16
    {"", {}, {222}},                    // 17
    {"and", {}, {206}},                 // 18
    {"but", {}, {206}},                 // 19
    {"or", {}, {206}},                  // 20
    {"", {}, {206}},                    // 21
    {"", {}, {224}},                    // 22
    {"", {}, {225}},                    // 23
    {"", {}, {226}},                    // 24
    {"", {}, {223}},                    // 25
};

namespace {

// 1281 (0x501) ば
constexpr ConnectiveRow k1281_r0[] = {
    {"if", {}, {211, 213}},
};
// The single row has no condition, so attrFind returns it for code 0 and null for any other code.
// Neither 401 nor 409 lies in 301 to 312, so attrClauseRelation gives the default 24 for this
// list.
constexpr ConnectiveRecord k1281[] = {
    {{401, 409}, CNJ_ROWS(k1281_r0)},
    CNJ_END_RECORD,
};

// 1282 (0x502) なら
constexpr ConnectiveRow k1282_r0[] = {
    {"if", {}, {211, 213}},
};
// Equal in content to the record of 1281 but stored at its own address, which is what lets
// attrRecordOf lead from a code list back to the right record.
constexpr ConnectiveRecord k1282[] = {
    {{401, 409}, CNJ_ROWS(k1282_r0)},
    CNJ_END_RECORD,
};

// 1283 (0x503) ら
constexpr ConnectiveRow k1283_r0[] = {
    {"when", {102}, {211, 213}},
    {"if", {}, {211, 213}},
};
// attrFind gives "when" for code 102 and "if" for code 0. Any other code gives null, so "if" is
// reached only by a look-up with 0, never as a fallback for an unmatched condition.
constexpr ConnectiveRecord k1283[] = {
    {{409}, CNJ_ROWS(k1283_r0)},
    CNJ_END_RECORD,
};

// 1284 (0x504) quotative と
constexpr ConnectiveRow k1284_r0[] = {
    {"if", {}, {211, 213}},
};
constexpr ConnectiveRecord k1284[] = {
    {{409}, CNJ_ROWS(k1284_r0)},
    CNJ_END_RECORD,
};

// 1285 (0x505) 半面
constexpr ConnectiveRow k1285_r0[] = {
    {"but on the other hand", {}, {206, 205}},
    {"but at the same time", {}, {206, 205}},
};
// Both rows are unconditioned, so attrFind with 0 stops at the first, and the second is seen only
// by code that walks the rows itself. Kind 206 decides the class, 11, before 205 is looked at.
constexpr ConnectiveRecord k1285[] = {
    {{409}, CNJ_ROWS(k1285_r0)},
    CNJ_END_RECORD,
};

// 1286 (0x506) とき
constexpr ConnectiveRow k1286_r0[] = {
    {"when", {}, {213}},
    {"when", {104}, {213}},
    {"when", {}, {208}},
    {"if", {}, {211}},
    {"in case", {104}, {}},
};
// Row order decides here. Code 0 gives the first "when" and code 104 the second, so attrFind
// reaches none of the last three rows: two repeat the empty condition and "in case" repeats 104.
// Moving a row up changes the English that is chosen.
constexpr ConnectiveRecord k1286[] = {
    {{409}, CNJ_ROWS(k1286_r0)},
    CNJ_END_RECORD,
};

// 1286 (0x506) とき (again: never found)
constexpr ConnectiveRow k1286_2_r0[] = {
    {"when", {104}, {213}},
    {"on", {}, {208}},
};
// attrRecordOf can still return this record, because it walks all entries and compares list
// addresses. Edits made here do not alter what genConnectiveEntry gives for 1286, which comes from
// the entry before it.
constexpr ConnectiveRecord k1286_2[] = {
    {{410}, CNJ_ROWS(k1286_2_r0)},
    CNJ_END_RECORD,
};

// 1287 (0x507) たび
constexpr ConnectiveRow k1287_r0[] = {
    {"whenever", {}, {211, 213}},
    {"each time", {}, {211, 213}},
};
// Two equally conditioned wordings: attrFind with 0 yields "whenever", and swapping the rows would
// make it yield "each time".
constexpr ConnectiveRecord k1287[] = {
    {{409}, CNJ_ROWS(k1287_r0)},
    CNJ_END_RECORD,
};

// 1287 (0x507) たび (again: never found)
constexpr ConnectiveRow k1287_2_r0[] = {
    {"whenever", {}, {211, 213}},
    {"each time", {}, {211, 213}},
};
constexpr ConnectiveRecord k1287_2[] = {
    {{409}, CNJ_ROWS(k1287_2_r0)},
    CNJ_END_RECORD,
};

// 1288 (0x508) 以上
constexpr ConnectiveRow k1288_r0[] = {
    {"since", {}, {213}},
};
constexpr ConnectiveRecord k1288[] = {
    {{409}, CNJ_ROWS(k1288_r0)},
    CNJ_END_RECORD,
};

// 1289 (0x509) や
constexpr ConnectiveRow k1289_r0[] = {
    {"as soon as", {}, {}},
};
// With an empty kind list attrRowHas answers 0 for every code and attrConnectiveClass gives 15.
// That is the same class a lone 213 gives, so the class alone does not tell the two apart.
constexpr ConnectiveRecord k1289[] = {
    {{409}, CNJ_ROWS(k1289_r0)},
    CNJ_END_RECORD,
};

// 1290 (0x50A) かぎり
constexpr ConnectiveRow k1290_r0[] = {
    {"as far as", {}, {}},
    {"as long as", {}, {}},
    {"so long as", {}, {}},
};
// Three wordings without conditions; attrFind with 0 settles on "as far as".
constexpr ConnectiveRecord k1290[] = {
    {{409}, CNJ_ROWS(k1290_r0)},
    CNJ_END_RECORD,
};

// 1291 (0x50B) あいだ
constexpr ConnectiveRow k1291_r0[] = {
    {"while", {}, {213}},
};
constexpr ConnectiveRecord k1291[] = {
    {{409}, CNJ_ROWS(k1291_r0)},
    CNJ_END_RECORD,
};

// 1292 (0x50C) で以来
constexpr ConnectiveRow k1292_r0[] = {
    {"since", {}, {}},
};
// attrHas answers 1 for 406 as well as for 409. The order of the two does not matter to it, since
// it tests membership only.
constexpr ConnectiveRecord k1292[] = {
    {{406, 409}, CNJ_ROWS(k1292_r0)},
    CNJ_END_RECORD,
};

// 1293 (0x50D) でから、ずっと
constexpr ConnectiveRow k1293_r0[] = {
    {"ever since", {}, {}},
};
constexpr ConnectiveRecord k1293[] = {
    {{406, 409}, CNJ_ROWS(k1293_r0)},
    CNJ_END_RECORD,
};

// 1294 (0x50E) でから
constexpr ConnectiveRow k1294_r0[] = {
    {"since", {103}, {}},
    {"after", {104}, {}},
    {"after", {}, {208}},
};
// Three distinct conditions, so each row can be reached: 103 gives "since", 104 the first "after",
// 0 the second. The two "after" rows must stay apart although their text is equal: the first has
// no kinds and gets class 15, the second has 208 and gets class 16.
constexpr ConnectiveRecord k1294[] = {
    {{409}, CNJ_ROWS(k1294_r0)},
    CNJ_END_RECORD,
};

// 1295 (0x50F) より
constexpr ConnectiveRow k1295_r0[] = {
    {"than", {}, {}},
};
constexpr ConnectiveRecord k1295[] = {
    {{409}, CNJ_ROWS(k1295_r0)},
    CNJ_END_RECORD,
};

// 1296 (0x510) まで
constexpr ConnectiveRow k1296_r0[] = {
    {"till", {}, {}},
};
constexpr ConnectiveRecord k1296[] = {
    {{409}, CNJ_ROWS(k1296_r0)},
    CNJ_END_RECORD,
};

// 1296 (0x510) まで (again: never found)
constexpr ConnectiveRow k1296_2_r0[] = {
    {"till", {}, {}},
};
constexpr ConnectiveRecord k1296_2[] = {
    {{409}, CNJ_ROWS(k1296_2_r0)},
    CNJ_END_RECORD,
};

// 1297 (0x511) にしたがい
constexpr ConnectiveRow k1297_r0[] = {
    {"as", {}, {211, 213}},
};
constexpr ConnectiveRecord k1297[] = {
    {{409}, CNJ_ROWS(k1297_r0)},
    CNJ_END_RECORD,
};

// 1298 (0x512) 後で
constexpr ConnectiveRow k1298_r0[] = {
    {"after", {104}, {}},
    {"after", {}, {208}},
};
// The same text twice, told apart by condition: code 104 leads to the row without kinds, code 0 to
// the one with kind 208. Merging them would lose that difference.
constexpr ConnectiveRecord k1298[] = {
    {{409}, CNJ_ROWS(k1298_r0)},
    CNJ_END_RECORD,
};

// 1299 (0x513) まえから
constexpr ConnectiveRow k1299_r0[] = {
    {"since before", {104}, {}},
    {"since before", {}, {208}},
};
constexpr ConnectiveRecord k1299[] = {
    {{409}, CNJ_ROWS(k1299_r0)},
    CNJ_END_RECORD,
};

// 1300 (0x514) まえに
constexpr ConnectiveRow k1300_r0[] = {
    {"before", {104}, {}},
    {"before", {}, {208}},
};
constexpr ConnectiveRecord k1300[] = {
    {{409}, CNJ_ROWS(k1300_r0)},
    CNJ_END_RECORD,
};

// 1301 (0x515) 中で
constexpr ConnectiveRow k1301_r0[] = {
    {"while", {}, {}},
};
constexpr ConnectiveRecord k1301[] = {
    {{409}, CNJ_ROWS(k1301_r0)},
    CNJ_END_RECORD,
};

// 1302 (0x516) 中
constexpr ConnectiveRow k1302_r0[] = {
    {"while", {}, {}},
};
constexpr ConnectiveRecord k1302[] = {
    {{409}, CNJ_ROWS(k1302_r0)},
    CNJ_END_RECORD,
};

// 1303 (0x517) 結果として
constexpr ConnectiveRow k1303_r0[] = {
    {"as a result that", {104}, {}},
    {"as a result of", {}, {208, 209}},
};
// Code 104 gives "as a result that" and code 0 "as a result of". In {208, 209} the class 16 comes
// from 208; 209 maps to 0 and would give only the default if it stood alone.
constexpr ConnectiveRecord k1303[] = {
    {{409}, CNJ_ROWS(k1303_r0)},
    CNJ_END_RECORD,
};

// 1304 (0x518) と同時に
constexpr ConnectiveRow k1304_r0[] = {
    {"at the same time as", {104}, {}},
    {"at the same time", {}, {215}},
};
// The condition also decides the answer of attrRowHasAim: the row for 104 has no kinds and gives
// 0, while the unconditioned row has 215 and gives 1, with class 4.
constexpr ConnectiveRecord k1304[] = {
    {{409}, CNJ_ROWS(k1304_r0)},
    CNJ_END_RECORD,
};

// 1305 (0x519)
constexpr ConnectiveRow k1305_r0[] = {
    {"because", {104}, {213}},
    {"by", {}, {208}},
};
constexpr ConnectiveRecord k1305[] = {
    {{409}, CNJ_ROWS(k1305_r0)},
    CNJ_END_RECORD,
};

// 1306 (0x51A) かわり
constexpr ConnectiveRow k1306_r0[] = {
    {"while", {104}, {213}},
    {"instead of", {}, {208, 209}},
};
constexpr ConnectiveRecord k1306[] = {
    {{409}, CNJ_ROWS(k1306_r0)},
    CNJ_END_RECORD,
};

// 1307 (0x51B) が
constexpr ConnectiveRow k1307_r0[] = {
    {"but", {}, {206, 205}},
};
// The structure builder tests conjunctiveWord against the number 1307 and then looks for the last
// predicate up the chain, so this code cannot be renumbered in the tables alone.
constexpr ConnectiveRecord k1307[] = {
    {{402, 409}, CNJ_ROWS(k1307_r0)},
    CNJ_END_RECORD,
};

// 1308 (0x51C) のに
constexpr ConnectiveRow k1308_r0[] = {
    {"though", {}, {213}},
};
constexpr ConnectiveRecord k1308[] = {
    {{409}, CNJ_ROWS(k1308_r0)},
    CNJ_END_RECORD,
};

// 1309 (0x51D) ながら
constexpr ConnectiveRow k1309_r0[] = {
    {"although", {}, {213}},
};
// An empty code list still has an address, so attrRecordOf can find it; attrHas answers 0 for
// every code and attrClauseRelation gives 24. The end record has an empty list too, but its row
// count is 0 while this one's is 1, and attrPickRecord stops on the count.
constexpr ConnectiveRecord k1309[] = {
    {{}, CNJ_ROWS(k1309_r0)},
    CNJ_END_RECORD,
};

// 1310 (0x51E) けど
constexpr ConnectiveRow k1310_r0[] = {
    {"though", {}, {213}},
};
constexpr ConnectiveRecord k1310[] = {
    {{409}, CNJ_ROWS(k1310_r0)},
    CNJ_END_RECORD,
};

// 1311 (0x51F) けども
constexpr ConnectiveRow k1311_r0[] = {
    {"though", {}, {213}},
};
constexpr ConnectiveRecord k1311[] = {
    {{409}, CNJ_ROWS(k1311_r0)},
    CNJ_END_RECORD,
};

// 1312 (0x520) くせに
constexpr ConnectiveRow k1312_r0[] = {
    {"although", {}, {213}},
};
constexpr ConnectiveRecord k1312[] = {
    {{409}, CNJ_ROWS(k1312_r0)},
    CNJ_END_RECORD,
};

// 1313 (0x521) し
constexpr ConnectiveRow k1313_r0[] = {
    {"and", {}, {206}},
};
// The structure builder names 1313 by number as well: a predicate with this word is first offered
// to a slot of the head it finds.
constexpr ConnectiveRecord k1313[] = {
    {{402, 410}, CNJ_ROWS(k1313_r0)},
    CNJ_END_RECORD,
};

// 1314 (0x522) というわけで
constexpr ConnectiveRow k1314_r0[] = {
    {"because", {}, {213}},
};
constexpr ConnectiveRecord k1314[] = {
    {{409}, CNJ_ROWS(k1314_r0)},
    CNJ_END_RECORD,
};

// 1315 (0x523) ために
constexpr ConnectiveRow k1315_r0[] = {
    {"because", {}, {213}},
    {"since", {}, {}},
};
// "since" repeats the empty condition of "because", so attrFind with 0 never gets to it.
constexpr ConnectiveRecord k1315[] = {
    {{409}, CNJ_ROWS(k1315_r0)},
    CNJ_END_RECORD,
};

// 1316 (0x524) にもかかわらず
constexpr ConnectiveRow k1316_r0[] = {
    {"even if", {}, {211, 213}},
};
// Three codes leave the fourth place zero, which ends the list. They need not be in ascending
// order, because the list is scanned and not searched by halves.
constexpr ConnectiveRecord k1316[] = {
    {{403, 402, 409}, CNJ_ROWS(k1316_r0)},
    CNJ_END_RECORD,
};

// 1317 (0x525) でも
constexpr ConnectiveRow k1317_r0[] = {
    {"even if", {}, {211, 213}},
};
constexpr ConnectiveRecord k1317[] = {
    {{403, 409}, CNJ_ROWS(k1317_r0)},
    CNJ_END_RECORD,
};

// 1318 (0x526) か
constexpr ConnectiveRow k1318_r0[] = {
    {"or", {}, {206}},
};
// dispatchParticle treats conjunctiveWord 1318 separately, and chooseHead refuses to start a
// structure with such a node while no candidate is live.
constexpr ConnectiveRecord k1318[] = {
    {{409}, CNJ_ROWS(k1318_r0)},
    CNJ_END_RECORD,
};

// 1319 (0x527) ものの
constexpr ConnectiveRow k1319_r0[] = {
    {"although", {}, {213}},
};
constexpr ConnectiveRecord k1319[] = {
    {{}, CNJ_ROWS(k1319_r0)},
    CNJ_END_RECORD,
};

// 1320 (0x528) ほど
constexpr ConnectiveRow k1320_r0[] = {
    {"so that", {104}, {}},
    {"so as", {}, {215}},
};
// Code 104 gives "so that" without kinds. Code 0 gives "so as" with 215, which attrRowHasAim
// accepts.
constexpr ConnectiveRecord k1320[] = {
    {{}, CNJ_ROWS(k1320_r0)},
    CNJ_END_RECORD,
};

// 1321 (0x529) までも
constexpr ConnectiveRow k1321_r0[] = {
    {"even if", {}, {213}},
};
constexpr ConnectiveRecord k1321[] = {
    {{}, CNJ_ROWS(k1321_r0)},
    CNJ_END_RECORD,
};

// 1322 (0x52A) となると
constexpr ConnectiveRow k1322_r0[] = {
    {"if", {}, {213}},
};
constexpr ConnectiveRecord k1322[] = {
    {{}, CNJ_ROWS(k1322_r0)},
    CNJ_END_RECORD,
};

// 1323 (0x52B) ほか
constexpr ConnectiveRow k1323_r0[] = {
    {"and", {}, {206}},
};
constexpr ConnectiveRecord k1323[] = {
    {{}, CNJ_ROWS(k1323_r0)},
    CNJ_END_RECORD,
};

// 1324 (0x52C) ばかりに
constexpr ConnectiveRow k1324_r0[] = {
    {"simply because", {}, {}},
};
constexpr ConnectiveRecord k1324[] = {
    {{}, CNJ_ROWS(k1324_r0)},
    CNJ_END_RECORD,
};

// 1325 (0x52D) だけに
constexpr ConnectiveRow k1325_r0[] = {
    {"as", {}, {213}},
};
constexpr ConnectiveRecord k1325[] = {
    {{}, CNJ_ROWS(k1325_r0)},
    CNJ_END_RECORD,
};

// 1537 (0x601) に
constexpr ConnectiveRow k1537_r0[] = {
    {"so that", {104}, {}},
    {"", {}, {215}},
};
// The unconditioned row has an empty text but is a real result: attrFind returns its address, not
// null. Callers must keep "no row" apart from "a row without English", since its kind 215 still
// carries class 4.
constexpr ConnectiveRecord k1537[] = {
    {{407}, CNJ_ROWS(k1537_r0)},
    CNJ_END_RECORD,
};

// 1538 (0x602) に
constexpr ConnectiveRow k1538_r0[] = {
    {"if", {}, {211, 213}},
};
// A code of its own beside 1537, with other record codes and kinds. A look-up for one never leads
// to the other.
constexpr ConnectiveRecord k1538[] = {
    {{409}, CNJ_ROWS(k1538_r0)},
    CNJ_END_RECORD,
};

// 1539 (0x603) には
constexpr ConnectiveRow k1539_r0[] = {
    {"so that", {104}, {}},
    {"", {}, {215}},
};
constexpr ConnectiveRecord k1539[] = {
    {{407}, CNJ_ROWS(k1539_r0)},
    CNJ_END_RECORD,
};

// 1540 (0x604) つつ
constexpr ConnectiveRow k1540_r0[] = {
    {"while", {104}, {213}},
    {"while", {}, {208}},
};
constexpr ConnectiveRecord k1540[] = {
    {{405, 409}, CNJ_ROWS(k1540_r0)},
    CNJ_END_RECORD,
};

// 1541 (0x605) ことなく
constexpr ConnectiveRow k1541_r0[] = {
    {"without", {}, {208}},
};
constexpr ConnectiveRecord k1541[] = {
    {{405}, CNJ_ROWS(k1541_r0)},
    CNJ_END_RECORD,
};

// 1541 (0x605) ことなく (again: never found)
constexpr ConnectiveRow k1541_2_r0[] = {
    {"without", {}, {208}},
};
// The list is empty here, while the first 1541 record holds 405. Putting this entry ahead of that
// one in the keyed table would make attrHas answer 0 for 405.
constexpr ConnectiveRecord k1541_2[] = {
    {{}, CNJ_ROWS(k1541_2_r0)},
    CNJ_END_RECORD,
};

// 1541 (0x605) ことなく (again: never found)
constexpr ConnectiveRow k1541_3_r0[] = {
    {"without", {}, {208}},
};
constexpr ConnectiveRecord k1541_3[] = {
    {{}, CNJ_ROWS(k1541_3_r0)},
    CNJ_END_RECORD,
};

// 1542 (0x606) うともせずに
constexpr ConnectiveRow k1542_r0[] = {
    {"showing no signs of", {}, {208}},
    {"without", {}, {208}},
};
// attrFind with 0 gives "showing no signs of"; "without" has the same empty condition and is
// passed over.
constexpr ConnectiveRecord k1542[] = {
    {{}, CNJ_ROWS(k1542_r0)},
    CNJ_END_RECORD,
};

// 1543 (0x607) ため
constexpr ConnectiveRow k1543_r0[] = {
    {"so that", {104}, {}},
    {"in order", {}, {215}},
};
constexpr ConnectiveRecord k1543[] = {
    {{405}, CNJ_ROWS(k1543_r0)},
    CNJ_END_RECORD,
};

// 1544 (0x608) のに
constexpr ConnectiveRow k1544_r0[] = {
    {"so that", {104}, {}},
    {"", {}, {215}},
};
constexpr ConnectiveRecord k1544[] = {
    {{405, 407}, CNJ_ROWS(k1544_r0)},
    CNJ_END_RECORD,
};

// 1545 (0x609) よう
constexpr ConnectiveRow k1545_r0[] = {
    {"so that", {104}, {}},
    {"", {}, {215}},
};
constexpr ConnectiveRecord k1545[] = {
    {{405}, CNJ_ROWS(k1545_r0)},
    CNJ_END_RECORD,
};

// 1546 (0x60A) ように
constexpr ConnectiveRow k1546_r0[] = {
    {"as", {104}, {211, 213}},
    {"as", {}, {212}},
};
// Rows of the second record, used once attrPickRecord has chosen it: 104 gives "so that", and 0
// gives the empty text with kind 215 and class 4. The first record's unconditioned row has 212
// instead, and so class 16.
constexpr ConnectiveRow k1546_r1[] = {
    {"so that", {104}, {}},
    {"", {}, {215}},
};
// The one code with two records. attrPickRecord with 308 misses in the first list and returns the
// second; 408 returns the first, and so does 405, which both lists hold. An unlisted code such as
// 409 also gets the first. attrClauseRelation gives 24 for the first list and 12 for the second.
constexpr ConnectiveRecord k1546[] = {
    {{405, 408}, CNJ_ROWS(k1546_r0)},
    {{405, 308}, CNJ_ROWS(k1546_r1)},
    CNJ_END_RECORD,
};

// 1547 (0x60B) ことをのぞき
constexpr ConnectiveRow k1547_r0[] = {
    {"except that", {}, {}},
};
constexpr ConnectiveRecord k1547[] = {
    {{405}, CNJ_ROWS(k1547_r0)},
    CNJ_END_RECORD,
};

// 1548 (0x60C) ほど
constexpr ConnectiveRow k1548_r0[] = {
    {"as", {}, {}},
};
constexpr ConnectiveRecord k1548[] = {
    {{405, 409}, CNJ_ROWS(k1548_r0)},
    CNJ_END_RECORD,
};

// 1549 (0x60D) とおり
constexpr ConnectiveRow k1549_r0[] = {
    {"as", {}, {}},
};
constexpr ConnectiveRecord k1549[] = {
    {{405, 408, 409}, CNJ_ROWS(k1549_r0)},
    CNJ_END_RECORD,
};

// 1550 (0x60E) うと
constexpr ConnectiveRow k1550_r0[] = {
    {"so that", {104}, {}},
    {"", {}, {215}},
};
constexpr ConnectiveRecord k1550[] = {
    {{405}, CNJ_ROWS(k1550_r0)},
    CNJ_END_RECORD,
};

// 1551 (0x60F) うとして
constexpr ConnectiveRow k1551_r0[] = {
    {"", {}, {215}},
};
constexpr ConnectiveRecord k1551[] = {
    {{405}, CNJ_ROWS(k1551_r0)},
    CNJ_END_RECORD,
};

// 1552 (0x610) とは
constexpr ConnectiveRow k1552_r0[] = {
    {"that", {}, {}},
};
// attrClauseRelation skips 402 and turns 309 into 1.
constexpr ConnectiveRecord k1552[] = {
    {{402, 309}, CNJ_ROWS(k1552_r0)},
    CNJ_END_RECORD,
};

// 1553 (0x611) と
constexpr ConnectiveRow k1553_r0[] = {
    {"if", {101}, {211, 213}},
    {"when", {}, {211, 213}},
    {"that", {}, {}},
};
// attrFind gives "if" for 101 and "when" for 0. "that" is also unconditioned and comes later, so
// it is not reached that way.
constexpr ConnectiveRecord k1553[] = {
    {{402}, CNJ_ROWS(k1553_r0)},
    CNJ_END_RECORD,
};

// 1554 (0x612) かのように
constexpr ConnectiveRow k1554_r0[] = {
    {"as if", {}, {}},
};
constexpr ConnectiveRecord k1554[] = {
    {{405}, CNJ_ROWS(k1554_r0)},
    CNJ_END_RECORD,
};

// 1555 (0x613) という理由で
constexpr ConnectiveRow k1555_r0[] = {
    {"for the reason of", {}, {208}},
};
constexpr ConnectiveRecord k1555[] = {
    {{}, CNJ_ROWS(k1555_r0)},
    CNJ_END_RECORD,
};

// 1556 (0x614) か
constexpr ConnectiveRow k1556_r0[] = {
    {"whether", {}, {}},
    {"whether", {104}, {}},
    {"whether", {}, {215}},
};
// The row with kind 215 has the same empty condition as the first row, so attrFind returns the
// first for 0 and attrRowHasAim then answers 0. Code 311 in the record list gives clause relation
// 5.
constexpr ConnectiveRecord k1556[] = {
    {{402, 404, 311}, CNJ_ROWS(k1556_r0)},
    CNJ_END_RECORD,
};

// 1557 (0x615) かどうか
constexpr ConnectiveRow k1557_r0[] = {
    {"whether", {}, {}},
};
constexpr ConnectiveRecord k1557[] = {
    {{402, 404, 311}, CNJ_ROWS(k1557_r0)},
    CNJ_END_RECORD,
};

// 1558 (0x616) ためなら
constexpr ConnectiveRow k1558_r0[] = {
    {"in order", {}, {215}},
    {"in order that", {104}, {}},
};
// The unconditioned row stands first, yet it does not hide the one for 104: a non-zero code is
// compared with the listed conditions only, and an empty list never matches.
constexpr ConnectiveRecord k1558[] = {
    {{}, CNJ_ROWS(k1558_r0)},
    CNJ_END_RECORD,
};

// 1559 (0x617) まま
constexpr ConnectiveRow k1559_r0[] = {
    {"with", {}, {208}},
};
constexpr ConnectiveRecord k1559[] = {
    {{}, CNJ_ROWS(k1559_r0)},
    CNJ_END_RECORD,
};

// 1560 (0x618) ないまま
constexpr ConnectiveRow k1560_r0[] = {
    {"without", {}, {208}},
};
constexpr ConnectiveRecord k1560[] = {
    {{}, CNJ_ROWS(k1560_r0)},
    CNJ_END_RECORD,
};

// 1561 (0x619) だけでは
constexpr ConnectiveRow k1561_r0[] = {
    {"only by", {}, {208}},
};
constexpr ConnectiveRecord k1561[] = {
    {{}, CNJ_ROWS(k1561_r0)},
    CNJ_END_RECORD,
};

// 1562 (0x61A) きり
constexpr ConnectiveRow k1562_r0[] = {
    {"with", {}, {208}},
};
constexpr ConnectiveRecord k1562[] = {
    {{}, CNJ_ROWS(k1562_r0)},
    CNJ_END_RECORD,
};

// 1563 (0x61B) 挙句
constexpr ConnectiveRow k1563_r0[] = {
    {"after", {}, {208}},
};
constexpr ConnectiveRecord k1563[] = {
    {{}, CNJ_ROWS(k1563_r0)},
    CNJ_END_RECORD,
};

// 1564 (0x61C) にしては
constexpr ConnectiveRow k1564_r0[] = {
    {"although", {}, {213}},
};
constexpr ConnectiveRecord k1564[] = {
    {{}, CNJ_ROWS(k1564_r0)},
    CNJ_END_RECORD,
};

// 1565 (0x61D) 割には
constexpr ConnectiveRow k1565_r0[] = {
    {"although", {}, {213}},
};
constexpr ConnectiveRecord k1565[] = {
    {{}, CNJ_ROWS(k1565_r0)},
    CNJ_END_RECORD,
};

// 1566 (0x61E) ようでは
constexpr ConnectiveRow k1566_r0[] = {
    {"if", {}, {213}},
};
constexpr ConnectiveRecord k1566[] = {
    {{401}, CNJ_ROWS(k1566_r0)},
    CNJ_END_RECORD,
};

// 1793 (0x701) ための
constexpr ConnectiveRow k1793_r0[] = {
    {"for", {104}, {207}},
    {"", {}, {215}},
};
// Both rows pass attrRowHasAim, by 207 and by 215, but their classes differ: 1 for code 104 and 4
// for code 0.
constexpr ConnectiveRecord k1793[] = {
    {{}, CNJ_ROWS(k1793_r0)},
    CNJ_END_RECORD,
};

// 1794 (0x702) 後の
constexpr ConnectiveRow k1794_r0[] = {
    {"after", {104}, {}},
    {"after", {}, {208}},
};
constexpr ConnectiveRecord k1794[] = {
    {{}, CNJ_ROWS(k1794_r0)},
    CNJ_END_RECORD,
};

// 1795 (0x703) まえの
constexpr ConnectiveRow k1795_r0[] = {
    {"before", {104}, {}},
    {"before", {}, {208}},
};
constexpr ConnectiveRecord k1795[] = {
    {{}, CNJ_ROWS(k1795_r0)},
    CNJ_END_RECORD,
};

// 1796 (0x704) ときの
constexpr ConnectiveRow k1796_r0[] = {
    {"when", {}, {211, 213}},
    {"in the case", {}, {211, 213}},
    {"in case", {}, {}},
    {"at", {}, {208}},
};
// Four rows without conditions, so attrFind with 0 yields "when" alone. The duplicate entry below
// sets "when" under 104, but genConnectiveEntry does not get that far.
constexpr ConnectiveRecord k1796[] = {
    {{}, CNJ_ROWS(k1796_r0)},
    CNJ_END_RECORD,
};

// 1796 (0x704) ときの (again: never found)
constexpr ConnectiveRow k1796_2_r0[] = {
    {"when", {104}, {211, 213}},
    {"at", {}, {208}},
};
constexpr ConnectiveRecord k1796_2[] = {
    {{}, CNJ_ROWS(k1796_2_r0)},
    CNJ_END_RECORD,
};

// 1797 (0x705) ほどの
constexpr ConnectiveRow k1797_r0[] = {
    {"as", {}, {}},
};
constexpr ConnectiveRecord k1797[] = {
    {{}, CNJ_ROWS(k1797_r0)},
    CNJ_END_RECORD,
};

// 1798 (0x706) とおりの
constexpr ConnectiveRow k1798_r0[] = {
    {"as", {}, {}},
};
constexpr ConnectiveRecord k1798[] = {
    {{}, CNJ_ROWS(k1798_r0)},
    CNJ_END_RECORD,
};

// 1799 (0x707) という
constexpr ConnectiveRow k1799_r0[] = {
    {"", {}, {222}},
};
// Code 304 gives clause relation 18 and kind 222 gives class 6. The structure builder also
// compares adnominalConjunctiveWord with the number 1799.
constexpr ConnectiveRecord k1799[] = {
    {{402, 304}, CNJ_ROWS(k1799_r0)},
    CNJ_END_RECORD,
};

// 1800 (0x708) との
constexpr ConnectiveRow k1800_r0[] = {
    {"", {}, {222}},
};
// The data equals that of 1799, but the structure builder's tests for 1799 do not cover 1800, so
// the two codes are not interchangeable.
constexpr ConnectiveRecord k1800[] = {
    {{402, 304}, CNJ_ROWS(k1800_r0)},
    CNJ_END_RECORD,
};

// 1801 (0x709) までの
constexpr ConnectiveRow k1801_r0[] = {
    {"before", {}, {208}},
};
constexpr ConnectiveRecord k1801[] = {
    {{}, CNJ_ROWS(k1801_r0)},
    CNJ_END_RECORD,
};

// 1802 (0x70A) で以来の
constexpr ConnectiveRow k1802_r0[] = {
    {"since", {}, {}},
};
constexpr ConnectiveRecord k1802[] = {
    {{}, CNJ_ROWS(k1802_r0)},
    CNJ_END_RECORD,
};

// 1803 (0x70B) での
constexpr ConnectiveRow k1803_r0[] = {
    {"with", {104}, {208}},
    {"that", {}, {}},
};
// Code 104 gives "with" and class 16 from 208. Code 0 gives "that", which has no kinds and so
// class 15.
constexpr ConnectiveRecord k1803[] = {
    {{}, CNJ_ROWS(k1803_r0)},
    CNJ_END_RECORD,
};

// 1804 (0x70C) に当たっての
constexpr ConnectiveRow k1804_r0[] = {
    {"on", {}, {208}},
};
constexpr ConnectiveRecord k1804[] = {
    {{}, CNJ_ROWS(k1804_r0)},
    CNJ_END_RECORD,
};

}  // namespace

// Each entry reads {code, record count, records}, and the count leaves out the end record. A count
// set too low would hide records from attrRecordOf, though attrPickRecord, which does not see the
// count, would still look at the first two. Codes may have gaps, as from 1325 to 1537, because
// look-ups compare codes and do not index by them. For a repeated code the order of entries
// decides which one genConnectiveEntry returns.
const ConnectiveEntry ConnectiveKeyedTable[kConnectiveKeyedCount] = {
    {1281, 1, k1281},
    {1282, 1, k1282},
    {1283, 1, k1283},
    {1284, 1, k1284},
    {1285, 1, k1285},
    {1286, 1, k1286},
    {1286, 1, k1286_2},
    {1287, 1, k1287},
    {1287, 1, k1287_2},
    {1288, 1, k1288},
    {1289, 1, k1289},
    {1290, 1, k1290},
    {1291, 1, k1291},
    {1292, 1, k1292},
    {1293, 1, k1293},
    {1294, 1, k1294},
    {1295, 1, k1295},
    {1296, 1, k1296},
    {1296, 1, k1296_2},
    {1297, 1, k1297},
    {1298, 1, k1298},
    {1299, 1, k1299},
    {1300, 1, k1300},
    {1301, 1, k1301},
    {1302, 1, k1302},
    {1303, 1, k1303},
    {1304, 1, k1304},
    {1305, 1, k1305},
    {1306, 1, k1306},
    {1307, 1, k1307},
    {1308, 1, k1308},
    {1309, 1, k1309},
    {1310, 1, k1310},
    {1311, 1, k1311},
    {1312, 1, k1312},
    {1313, 1, k1313},
    {1314, 1, k1314},
    {1315, 1, k1315},
    {1316, 1, k1316},
    {1317, 1, k1317},
    {1318, 1, k1318},
    {1319, 1, k1319},
    {1320, 1, k1320},
    {1321, 1, k1321},
    {1322, 1, k1322},
    {1323, 1, k1323},
    {1324, 1, k1324},
    {1325, 1, k1325},
    {1537, 1, k1537},
    {1538, 1, k1538},
    {1539, 1, k1539},
    {1540, 1, k1540},
    {1541, 1, k1541},
    {1541, 1, k1541_2},
    {1541, 1, k1541_3},
    {1542, 1, k1542},
    {1543, 1, k1543},
    {1544, 1, k1544},
    {1545, 1, k1545},
    {1546, 2, k1546},
    {1547, 1, k1547},
    {1548, 1, k1548},
    {1549, 1, k1549},
    {1550, 1, k1550},
    {1551, 1, k1551},
    {1552, 1, k1552},
    {1553, 1, k1553},
    {1554, 1, k1554},
    {1555, 1, k1555},
    {1556, 1, k1556},
    {1557, 1, k1557},
    {1558, 1, k1558},
    {1559, 1, k1559},
    {1560, 1, k1560},
    {1561, 1, k1561},
    {1562, 1, k1562},
    {1563, 1, k1563},
    {1564, 1, k1564},
    {1565, 1, k1565},
    {1566, 1, k1566},
    {1793, 1, k1793},
    {1794, 1, k1794},
    {1795, 1, k1795},
    {1796, 1, k1796},
    {1796, 1, k1796_2},
    {1797, 1, k1797},
    {1798, 1, k1798},
    {1799, 1, k1799},
    {1800, 1, k1800},
    {1801, 1, k1801},
    {1802, 1, k1802},
    {1803, 1, k1803},
    {1804, 1, k1804},
};
