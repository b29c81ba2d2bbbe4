// Everyday sentences a user types (a diary, a letter, travel, study) beside
// the messages that are most of what the engine translates: the writer as
// the subject a narrative statement leaves out, the hearer of a question,
// and the messages that keep their subjectless form. The driver runs the
// structure search and generation in the server's subject mode over
// data/base.src and the words below, as the EDICT import writes them.
#include <gtest/gtest.h>

#include "engine/opt.h"
#include "gen_test_support.h"

using namespace gentest;

namespace {

class EverydaySentencesTest : public SearchGenFixture {
 public:
  static void SetUpTestSuite() {
    SearchGenFixture::SetUpTestSuite();
    // Every sense the import writes for these words, so that their readings
    // compete as they do in the installed dictionary.
    static const char8_t kImported[] = u8R"(バス - 名詞 : feat=人工物 = bus/英名詞/C/forms=busses | feat=抽象事 = bass/英名詞/UC | feat=人工物 = "double bass"/英名詞/C
引く ひく 動詞/カ行五段 +ひく : @が:名詞 @を:名詞 = $1 pull/英動詞 $2 ; $1 tug/英動詞/forms=tugged,tugged,tugging,tugs $2 ; $1 lead/英動詞/forms=led,led,leading,leads $2 | @が:名詞 @を:名詞 = $1 draw/英動詞/forms=drew,drawn,drawing,draws $2 ; $1 attract/英動詞 $2 | @が:名詞 @を:名詞 = $1 draw/英動詞/forms=drew,drawn,drawing,draws back/英副詞小辞 $2 ; $1 draw/英動詞/forms=drew,drawn,drawing,draws in/英前置詞 $2 ; $1 pull/英動詞 in/英前置詞 $2
雨 あめ 名詞 : feat=自然現象 = rain/英名詞/C | feat=時間 = "rainy day"/英名詞/C ; "rainy weather"/英名詞 | feat=人工物 type=固有名詞 = "November suit"/英名詞
映画 えいが 名詞 : feat=知的生産物 = movie/英名詞/C ; film/英名詞/C
駅 えき 名詞 : feat=人工物 = "railway station"/英名詞/C ; "train station"/英名詞/C | feat=人工物 = "staging post on a highway"/英名詞/C
何時 なんじ 名詞 : feat=現象 = "what time"/英名詞/C ; "which hour"/英名詞/C
夏休み なつやすみ 名詞 : feat=時間 = "summer vacation"/英名詞/C ; "summer holiday"/英名詞/C
家 いえ 名詞 : feat=人工物 = house/英名詞/C ; residence/英名詞/C ; dwelling/英名詞/C | feat=組織 = family/英名詞/C ; household/英名詞/C | feat=組織 = lineage/英名詞/C ; "family name"/英名詞/C
家 け 接尾語 : = house/英無品詞 ; family/英無品詞
家族 かぞく 名詞 : feat=組織 = family/英名詞/C ; "members of a family"/英名詞/C
歌 うた 名詞 : feat=知的生産物 = song/英名詞/C | feat=知的生産物 = "classical Japanese poetry"/英名詞/UC | feat=知的生産物 = "modern poetry"/英名詞/UC
会う あう 動詞/ワ行五段 +あう : @が:名詞 = $1 meet/英動詞/forms=met,met,meeting,meets ; $1 encounter/英動詞 ; $1 see/英動詞/forms=saw,seen,seeing,sees | @が:名詞 = $1 have/英動詞/forms=had,had,having,has "an accident"/英無品詞 ; $1 have/英動詞/forms=had,had,having,has "a bad experience"/英無品詞
会社 かいしゃ 名詞 : feat=組織 = company/英名詞/C ; corporation/英名詞/C | feat=人工物 = workplace/英名詞/C
海 うみ 名詞 : feat=自然物 = sea/英名詞/C ; ocean/英名詞/C ; waters/英名詞/UC
開く あく 動詞/カ行五段 +あく +ひらく : @が:名詞 = $1 open/英動詞 | @が:名詞 @を:名詞 = $1 open/英動詞 $2 | @が:名詞 = $1 open/英動詞
学校 がっこう 名詞 : feat=組織 = school/英名詞/C
甘い あまい 形容詞/形容詞型 +あまい : @が:名詞 = $1 be/英動詞 sweet/英形容詞 ; $1 be/英動詞 sugary/英形容詞 ; $1 be/英動詞 sugared/英形容詞 | @が:名詞 = $1 be/英動詞 fragrant/英形容詞 ; $1 be/英動詞 sweet/英形容詞 | @が:名詞 = $1 be/英動詞 "lightly salted"/英形容詞 ; $1 be/英動詞 "light in salt"/英形容詞 ; $1 be/英動詞 "not spicy"/英形容詞
休む やすむ 動詞/マ行五段 +やすむ : @が:名詞 = $1 be/英動詞 absent/英形容詞 ; $1 take/英動詞/forms=took,taken,taking,takes "a day off"/英無品詞 | @が:名詞 = $1 rest/英動詞 ; $1 have/英動詞/forms=had,had,having,has "a break"/英無品詞 | @が:名詞 = $1 sleep/英動詞/forms=slept,slept,sleeping,sleeps ; $1 turn/英動詞 in/英副詞小辞 ; $1 retire/英動詞
去年 きょねん 名詞 : feat=時間 rinfo=NO_CASE = "last year"/英名詞/C
京都 きょうと 名詞 : feat=地名 type=固有名詞 = Kyoto/英名詞
空港 くうこう 名詞 : feat=人工物 = airport/英名詞/C
月曜日 げつようび 名詞 : feat=日にち type=固有名詞 rinfo=NO_CASE = Monday/英名詞
犬 いぬ 名詞 +いぬ : feat=動物 = dog/英名詞/C | feat=人間 = squealer/英名詞/C ; rat/英名詞/C ; snitch/英名詞/C | feat=人間 = loser/英名詞/C ; asshole/英名詞/C
見える みえる 動詞/一段 +みえる : @が:名詞 = $1 be/英動詞 seen/英形容詞 ; $1 be/英動詞 "in sight"/英無品詞 | @が:名詞 = $1 look/英動詞 ; $1 seem/英動詞 ; $1 appear/英動詞 | @が:名詞 = $1 come/英動詞/forms=came,come,coming,comes
公園 こうえん 名詞 : feat=場所 = park/英名詞/C
好きな すきな 形容詞/形容動詞型 +すきな : @が:名詞 = $1 be/英動詞 liked/英形容詞 ; $1 be/英動詞 favorite/英形容詞 ; $1 be/英動詞 favourite/英形容詞 | @が:名詞 = $1 be/英動詞 loved/英形容詞 ; $1 be/英動詞 "in love"/英形容詞 ; $1 be/英動詞 "romantically interested"/英形容詞 | @が:名詞 = $1 be/英動詞 eccentric/英形容詞 ; $1 be/英動詞 faddism/英形容詞
好き すき 名詞 : = liked/英名詞 ; well-liked/英名詞 ; favorite/英名詞/C | = loved/英名詞 ; "in love"/英名詞/UC ; "romantically interested"/英名詞 | feat=抽象事 = eccentricity/英名詞/UC ; faddism/英名詞
降る ふる 動詞/ラ行五段 +ふる : @が:名詞 = $1 fall/英動詞/forms=fell,fallen,falling,falls ; $1 come/英動詞/forms=came,come,coming,comes down/英副詞小辞 | @が:名詞 = $1 form/英動詞 | @が:名詞 = $1 beam/英動詞 down/英副詞小辞 ; $1 pour/英動詞 in/英副詞小辞
今朝 けさ 名詞 : feat=時間 rinfo=NO_CASE = "this morning"/英名詞/C
昨夜 さくや 名詞 +ゆうべ : feat=時間 rinfo=NO_CASE = "last night"/英名詞/C ; "yesterday evening"/英名詞/C
撮る とる 動詞/ラ行五段 +とる : @が:名詞 @を:名詞 = $1 take/英動詞/forms=took,taken,taking,takes $2 | @が:名詞 @を:名詞 = $1 record/英動詞 $2 ; $1 make/英動詞/forms=made,made,making,makes $2
三回 さんかい 名詞 : feat=時間 = "three times"/英名詞/UC
散歩する さんぽする 動詞/サ変１ +さんぽする : @が:名詞 @を:名詞 = $1 walk/英動詞 $2
子供 こども 名詞 : feat=人間 = child/英名詞/C/forms=children
寺 てら 名詞 : feat=人工物 = temple/英名詞/C
時間 じかん 名詞 : feat=現象 = time/英名詞/C | feat=時間 = hour/英名詞/C | feat=時間 = period/英名詞/C ; class/英名詞/C ; lesson/英名詞/C
自転車 じてんしゃ 名詞 : feat=人工物 = bicycle/英名詞/C ; bike/英名詞/C
七時 しちじ 名詞 : = "seven o'clock"/英名詞
写真 しゃしん 名詞 : feat=人工物 = picture/英名詞/C ; photograph/英名詞/C ; photo/英名詞/C
借りる かりる 動詞/一段 +かりる : @が:名詞 @を:名詞 = $1 borrow/英動詞 $2 ; $1 have/英動詞/forms=had,had,having,has "a loan"/英無品詞 $2 | @が:名詞 @を:名詞 = $1 rent/英動詞 $2 ; $1 hire/英動詞 $2
寿司 すし 名詞 : feat=具体物 = sushi/英名詞 ; "anything made with vinegared rice"/英名詞/UC
週末 しゅうまつ 名詞 : feat=時間 = weekend/英名詞/C
上手な じょうずな 形容詞/形容動詞型 +じょうずな : @が:名詞 = $1 be/英動詞 skillful/英形容詞 ; $1 be/英動詞 skilled/英形容詞 ; $1 be/英動詞 proficient/英形容詞
新聞 しんぶん 名詞 : feat=知的生産物 = newspaper/英名詞/C
人 じん 接尾語 : = -ian/英無品詞 ; -ite/英無品詞 | = -er/英無品詞 ; "person working with"/英無品詞 | = man/英無品詞 ; person/英無品詞 ; people/英無品詞
人 にん 助数詞 : feat=組織 = "counter for people"/英名詞/C
人 ひと 名詞 +ひと : feat=人間 = man/英名詞/C/forms=men ; person/英名詞/C/forms=people | feat=動物 = mankind/英名詞/UC ; people/英名詞/C ; "human being"/英名詞/C | feat=動物 = human/英名詞/C ; "humans as a species"/英名詞/C/PL
星 ほし 名詞 : feat=自然物 = star/英名詞/C ; planet/英名詞/C ; "heavenly body"/英名詞/C | feat=自然物 = star/英名詞/C | feat=自然物 = star/英名詞/C
先月 せんげつ 名詞 : feat=時間 rinfo=NO_CASE = "last month"/英名詞/C
先週 せんしゅう 名詞 : feat=時間 rinfo=NO_CASE = "last week"/英名詞/C ; "week before"/英名詞
川 かわ 名詞 : feat=自然物 = stream/英名詞/C ; river/英名詞/C
川 かわ 接尾語 : = River/英無品詞 ; "the ... river"/英無品詞
卒業する そつぎょうする 動詞/サ変１ +そつぎょうする : @が:名詞 @を:名詞 = $1 graduate/英動詞 $2 ; $1 complete/英動詞 $2 | @が:名詞 @を?:名詞 = $1 move/英動詞 on/英前置詞 $2
多い おおい 形容詞/形容詞型 +おおい : @が:名詞 = $1 be/英動詞 many/英形容詞 ; $1 be/英動詞 numerous/英形容詞 ; $1 be/英動詞 "a lot"/英形容詞 | @が:名詞 = $1 be/英動詞 much/英形容詞 ; $1 be/英動詞 "large amount of"/英形容詞 ; $1 be/英動詞 "large quantity of"/英形容詞 | @が:名詞 = $1 be/英動詞 frequent/英形容詞 ; $1 be/英動詞 common/英形容詞
大学 だいがく 名詞 : feat=組織 = university/英名詞/C ; college/英名詞/C | feat=場所 = "former central university of Kyoto"/英名詞 | feat=知的生産物 type=固有名詞 = "Great Learning"/英名詞
大阪 おおさか 名詞 : feat=地名 type=固有名詞 = Osaka/英名詞
誕生日 たんじょうび 名詞 : feat=時間 = birthday/英名詞/C
弾く ひく 動詞/カ行五段 +ひく : @が:名詞 @を:名詞 = $1 play/英動詞 $2
昼ご飯 ひるごはん 名詞 : feat=具体物 = lunch/英名詞/UC ; "midday meal"/英名詞/C
朝ご飯 あさごはん 名詞 : feat=具体物 = breakfast/英名詞/UC
痛い いたい 形容詞/形容詞型 +いたい : @が:名詞 = $1 be/英動詞 painful/英形容詞 ; $1 be/英動詞 sore/英形容詞 | @が:名詞 = $1 be/英動詞 embarrassing/英形容詞 ; $1 be/英動詞 cringy/英形容詞 | @が:名詞 = $1 be/英動詞 exceeding/英形容詞
痛い いたい 接尾語 : = exceeding/英無品詞
天気 てんき 名詞 : feat=自然現象 = weather/英名詞 ; elements/英名詞/UC | feat=自然現象 = "fair weather"/英名詞 ; "fine weather"/英名詞
店 てん 名詞 +みせ : = -store/英名詞 ; -shop/英名詞 | feat=人工物 = store/英名詞/C ; shop/英名詞/C ; establishment/英名詞/C
電車 でんしゃ 名詞 : feat=人工物 = train/英名詞/C ; "electric train"/英名詞/C
電話番号 でんわばんごう 名詞 : feat=知的生産物 = "telephone number"/英名詞/C
登る のぼる 動詞/ラ行五段 +のぼる : @が:名詞 = $1 ascend/英動詞 ; $1 go/英動詞/forms=went,gone,going,goes up/英副詞小辞 ; $1 climb/英動詞 | @が:名詞 = $1 ascend/英動詞 ; $1 rise/英動詞/forms=rose,risen,rising,rises | @が:名詞 = $1 go/英動詞/forms=went,gone,going,goes to/英前置詞
東京 とうきょう 名詞 : feat=地名 type=固有名詞 = Tokyo/英名詞
頭 あたま 名詞 +かしら : feat=具体物 = head/英名詞/C | feat=具体物 = hair/英名詞/C | feat=知的生産物 = mind/英名詞/C ; brains/英名詞/C/PL ; intellect/英名詞/C
頭 とう 助数詞 : = "counter for large animals"/英名詞/C/PL ; "counter for insects in a collection"/英名詞/C ; "counter for helmets, masks,"/英名詞
読む よむ 動詞/マ行五段 +よむ : @が:名詞 @を:名詞 = $1 read/英動詞/forms=read,read,reading,reads $2 | @が:名詞 @を:名詞 = $1 count/英動詞 $2 | @が:名詞 @を:名詞 = $1 read/英動詞/forms=read,read,reading,reads $2 ; $1 guess/英動詞 $2 ; $1 predict/英動詞 $2
日曜日 にちようび 名詞 : feat=日にち type=固有名詞 rinfo=NO_CASE = Sunday/英名詞
猫 ねこ 名詞 +ねこ : feat=動物 = cat/英名詞/C | feat=人工物 = shamisen/英名詞/C | feat=人間 = geisha/英名詞/C
納豆 なっとう 名詞 : = natto/英名詞
疲れる つかれる 動詞/一段 +つかれる : @が:名詞 = $1 get/英動詞/forms=got,gotten,getting,gets tired/英無品詞 ; $1 tire/英動詞 ; $1 get/英動詞/forms=got,gotten,getting,gets fatigued/英無品詞 | @が:名詞 = $1 become/英動詞/forms=became,become,becoming,becomes "worn out"/英無品詞
病院 びょういん 名詞 : feat=人工物 = hospital/英名詞/C ; clinic/英名詞/C ; infirmary/英名詞/C
富士山 ふじさん 名詞 : feat=地名 type=固有名詞 = Fujiyama/英名詞 ; Fuji-san/英名詞 ; "Mount Fuji"/英名詞
部屋 へや 名詞 : feat=人工物 = room/英名詞/C ; chamber/英名詞/C | feat=物質 = pad/英名詞/UC ; apartment/英名詞/C ; flat/英名詞/C | feat=人工物 = stable/英名詞/C
風邪 かぜ 名詞 : feat=抽象事 = cold/英名詞 ; influenza/英名詞 ; flu/英名詞
北海道 ほっかいどう 名詞 : feat=地名 type=固有名詞 = Hokkaido/英名詞
本 ほん 名詞 +もと : feat=知的生産物 = book/英名詞/C ; volume/英名詞/C ; script/英名詞/C | feat=場所 = source/英名詞/C ; origin/英名詞/C | feat=人工物 = base/英名詞/C/forms=bases ; root/英名詞/C ; basis/英名詞
本 ほん 接頭語 : = this/英無品詞 ; present/英無品詞 | = main/英無品詞 ; head/英無品詞 | = real/英無品詞 ; regular/英無品詞
妹 いもうと 名詞 : feat=人間 = "younger sister"/英名詞/C
毎朝 まいあさ 名詞 : feat=時間 rinfo=NO_CASE = "every morning"/英名詞/C
毎晩 まいばん 名詞 : feat=時間 rinfo=NO_CASE = "every night"/英名詞/C
面白い おもしろい 形容詞/形容詞型 +おもしろい : @が:名詞 = $1 be/英動詞 interesting/英形容詞 ; $1 be/英動詞 fascinating/英形容詞 ; $1 be/英動詞 intriguing/英形容詞 | @が:名詞 = $1 be/英動詞 amusing/英形容詞 ; $1 be/英動詞 funny/英形容詞/forms=funnier,funniest ; $1 be/英動詞 comical/英形容詞 | @が:名詞 = $1 be/英動詞 enjoyable/英形容詞 ; $1 be/英動詞 entertaining/英形容詞 ; $1 be/英動詞 pleasant/英形容詞
友達 ともだち 名詞 : feat=人間 = friend/英名詞/C ; companion/英名詞/C
予定 よてい 名詞 : feat=知的生産物 = program/英名詞/C ; plans/英名詞/C/PL ; arrangement/英名詞/C
来週 らいしゅう 名詞 : feat=時間 rinfo=NO_CASE = "next week"/英名詞/C
旅行する りょこうする 動詞/サ変１ +りょこうする : @が:名詞 @を:名詞 = $1 travel/英動詞/forms=travelled,travelled,travelling,travels $2 ; $1 trip/英動詞/forms=tripped,tripped,tripping,trips $2 ; $1 journey/英動詞 $2
話す はなす 動詞/サ行五段 +はなす : @が:名詞 @を:名詞 = $1 talk/英動詞 $2 ; $1 speak/英動詞/forms=spoke,spoken,speaking,speaks $2 ; $1 converse/英動詞 $2 | @が:名詞 @を:名詞 = $1 tell/英動詞/forms=told,told,telling,tells $2 ; $1 explain/英動詞 $2 ; $1 narrate/英動詞 $2 | @が:名詞 @を:名詞 = $1 speak/英動詞/forms=spoke,spoken,speaking,speaks $2
お寺 おてら 名詞 : feat=人工物 = temple/英名詞/C | feat=人間 = monk/英名詞/C
何曜日 なんようび 名詞 : = "what day?"/英名詞 ; "what day of the week?"/英名詞
見られる みられる 動詞/一段 +みられる : @が:名詞 = $1 be/英動詞 seen/英形容詞 ; $1 be/英動詞 "in sight"/英無品詞 | @が:名詞 = $1 be/英動詞 "able to see"/英無品詞 | @が:名詞 = $1 see/英動詞/forms=saw,seen,seeing,sees
話せる はなせる 動詞/一段 +はなせる : @が:名詞 = $1 be/英動詞 "able to speak"/英無品詞 ; $1 be/英動詞 "able to talk"/英無品詞 | @が:名詞 = $1 be/英動詞 understanding/英形容詞 ; $1 be/英動詞 sensible/英形容詞
ピアノ - 名詞 : feat=人工物 = piano/英名詞/C
英語 えいご 名詞 : feat=知的生産物 type=固有名詞 = English/英名詞
嫌いな きらいな 形容詞/形容動詞型 +きらいな : @が:名詞 = $1 be/英動詞 disliked/英形容詞 ; $1 be/英動詞 hated/英形容詞 ; $1 be/英動詞 disagreeable/英形容詞
嫌い きらい 名詞 +きらい : = disliked/英名詞 ; hated/英名詞 ; disagreeable/英名詞 | feat=知的生産物 = tendency/英名詞/C ; smack/英名詞/C ; touch/英名詞/C | feat=知的生産物 = distinction/英名詞/C ; discrimination/英名詞/UC
使う つかう 動詞/ワ行五段 +つかう : @が:名詞 @を:名詞 = $1 use/英動詞 $2 ; $1 make/英動詞/forms=made,made,making,makes "use of"/英無品詞 $2 ; $1 put/英動詞/forms=put,put,putting,puts "to use"/英無品詞 $2 | @が:名詞 @を:名詞 = $1 use/英動詞 $2 ; $1 employ/英動詞 $2 ; $1 handle/英動詞 $2 | @が:名詞 @を:名詞 = $1 use/英動詞 $2 ; $1 spend/英動詞/forms=spent,spent,spending,spends $2 ; $1 consume/英動詞 $2
続く つづく 動詞/カ行五段 +つづく : @が:名詞 = $1 continue/英動詞 ; $1 last/英動詞 ; $1 go/英動詞/forms=went,gone,going,goes on/英副詞小辞 | @が:名詞 = $1 continue/英動詞 ; $1 be/英動詞 unbroken/英形容詞 | @が:名詞 = $1 occur/英動詞/forms=occurred,occurred,occurring,occurs "again and again"/英無品詞
続ける つづける 動詞/一段 +つづける : @が:名詞 @を:名詞 = $1 continue/英動詞 $2 ; $1 keep/英動詞/forms=kept,kept,keeping,keeps up/英副詞小辞 $2 ; $1 keep/英動詞/forms=kept,kept,keeping,keeps on/英前置詞 $2
使える つかえる 動詞/一段 +つかえる : @が:名詞 = $1 be/英動詞 usable/英形容詞 ; $1 be/英動詞 serviceable/英形容詞 ; $1 be/英動詞 useful/英形容詞
此処 ここ 名詞 +ここ : = here/英代名詞 ; "this place"/英代名詞 | = here/英代名詞 ; now/英代名詞 ; "this point"/英代名詞 | = "these past"/英代名詞 ; "these last"/英代名詞
其処 そこ 名詞 +そこ : = there/英代名詞 | = there/英代名詞 ; "that place"/英代名詞 | = then/英代名詞 ; that/英代名詞
冬休み ふゆやすみ 名詞 : feat=時間 = "winter vacation"/英名詞/C ; "winter holidays"/英名詞/C/PL
十時 じゅうじ 名詞 : = "ten o'clock"/英名詞
ゴミ - 名詞 : feat=物質 = garbage/英名詞/UC ; rubbish/英名詞/UC ; trash/英名詞/UC
存在する そんざいする 動詞/サ変１ +そんざいする : @が:名詞 @を?:名詞 = $1 exist/英動詞 $2
行末 ぎょうまつ 名詞 +ゆくすえ : feat=現象 = "line break"/英名詞/C ; "end of a line"/英名詞/C | feat=時間 = "one's future"/英名詞 ; "one's fate"/英名詞/C | feat=抽象事 = "one's way"/英名詞/UC ; "one's path"/英名詞/C
ドイツ語 ドイツご 名詞 : feat=知的生産物 type=固有名詞 = German/英名詞
中国語 ちゅうごくご 名詞 : feat=知的生産物 type=固有名詞 = Chinese/英名詞
日本語 にほんご 名詞 : feat=知的生産物 type=固有名詞 = Japanese/英名詞
弾ける はじける 動詞/一段 +はじける : @が:名詞 = $1 burst/英動詞/forms=burst,burst,bursting,bursts open/英無品詞 ; $1 split/英動詞/forms=split,split,splitting,splits open/英無品詞 ; $1 pop/英動詞/forms=popped,popped,popping,pops | @が:名詞 = $1 be/英動詞 "bursting with"/英無品詞 | @が:名詞 = $1 bounce/英動詞 ; $1 bound/英動詞
)";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
};

// The server leaves a top-level subject out (mode 3).
constexpr int kServerMode = 3;

}  // namespace

// A statement told with a person's circumstances (a day or time of day, a
// named place gone to, a companion beside a time, a reason) is the
// writer's: its subject is "I".
TEST_F(EverydaySentencesTest, NarrativeStatementsTakeTheWriter) {
  expectEnglish(kServerMode, {
      {"昨日、友達と東京へ行きました。", "yesterday , I went to Tokyo with a friend ."},
      {"昨日、新しい靴を買いました。", "yesterday , I bought new shoes ."},
      {"日曜日に友達と映画を見ました。", "I watched a movie with a friend on Sunday ."},
      {"疲れたので、早く寝ました。", "because I got tired , I slept early ."},
      {"暑いから、窓を開けました。", "because I was hot , I opened a window ."},
      {"毎晩、日本語を勉強します。", "every night , I study Japanese ."},
      {"毎朝駅で新聞を買います。", "I buy a newspaper at a station every morning ."},
      // A time counted from now by "last" takes no article.
      {"去年、京都でお寺を見ました。", "last year , I saw a temple in Kyoto ."},
      {"昨夜、友達に電話しました。", "last night , I called a friend ."},
      {"先月、大阪で友達と会いました。", "last month , I met with a friend in Osaka ."},
  });
}

// A thing topic that is the object of the main clause and the subject of a
// clause of state before it is told of in that clause; the main clause
// takes "it". A clause with a subject or an object of its own leaves the
// topic where it is.
TEST_F(EverydaySentencesTest, TopicSharedWithAReasonClause) {
  expectEnglish(kServerMode, {
      {"この本はとても面白かったので、三回読みました。", "because this book was very interesting , I read it three times ."},
      {"この本は面白いので、読んでください。", "because this book is interesting , please read it ."},
      {"この本は友達が読んだので、読みました。", "because a friend read it , I read this book ."},
      {"この本は窓を開けたときに読みました。", "when opening a window , read this book ."},
  });
}

// A question of liking or of being able asks about the hearer: an
// adjectival noun before ですか is the predicate (not the noun 好き and
// "is"), and the potential of a verb after a が phrase is read as the
// potential (not the verb of its own 話せる "be able to speak"). A verb of
// its own without a が phrase keeps its place.
TEST_F(EverydaySentencesTest, QuestionsOfLikingAndAbility) {
  expectEnglish(kServerMode, {
      {"猫が好きですか。", "do you like cats ?"},
      {"犬が嫌いですか。", "do you dislike dogs ?"},
      {"英語が話せますか。", "can you speak English ?"},
      {"ピアノが弾けますか。", "can you play a piano ?"},
      {"泳げますか。", "can you swim ?"},
      {"続けますか。", "continue ?"},
      // A topic that can act is the one who can; a thing keeps the verb of
      // its own.
      {"彼は英語が話せます。", "he can speak English ."},
      {"ファイルが使えます。", "the file is usable ."},
  });
}

// られる of a one-row verb is the potential where the passive cannot be
// meant: with a を object, or in a question after a が phrase; a thing with
// が in a statement, and a state reached (られている), keep the passive.
TEST_F(EverydaySentencesTest, PotentialOrPassiveOfRareru) {
  expectEnglish(kServerMode, {
      {"ファイルを閉じられません。", "cannot close a file ."},
      {"ファイルを閉じられませんでした。", "could not close the file ."},
      {"富士山が見られますか。", "can you see Fujiyama ?"},
      {"納豆が食べられますか。", "can you eat natto ?"},
      {"ファイルが閉じられました。", "the file was closed ."},
      // A state reached is the passive's: a potential takes no ている.
      {"ファイルを閉じられていません。", "a file is not closed ."},
  });
}

// A day of a week counted from now is "next Monday", and a time counted
// from now takes no preposition of time.
TEST_F(EverydaySentencesTest, DaysOfAWeekCountedFromNow) {
  expectEnglish(kServerMode, {
      {"来週の月曜日に会いましょう。", "let's meet next Monday ."},
      {"先週の日曜日に映画を見ました。", "I watched a movie last Sunday ."},
      {"先週に映画を見ました。", "I watched a movie last week ."},
      {"月曜日に会いましょう。", "let's meet on Monday ."},
      {"先週の映画を見ました。", "watched the movie of last week ."},
  });
}

// Messages keep their form: a time, a companion or a reason that a message
// has too does not make the program's doing a person's; a day does.
TEST_F(EverydaySentencesTest, MessagesKeepTheirForm) {
  expectEnglish(kServerMode, {
      {"ファイルを保存しました。", "saved the file ."},
      {"サーバーと通信しました。", "communicated with a server ."},
      {"エラーが発生したため、ファイルを閉じました。", "closed the file because an error occurred ."},
      {"昨日、ファイルを保存しました。", "yesterday , I saved a file ."},
  });
}

// Everyday sentences whose English needs no supplied subject, or supplies
// it by the rules of questions, requests and plans.
TEST_F(EverydaySentencesTest, EverydaySentences) {
  expectEnglish(kServerMode, {
      {"私は毎朝コーヒーを飲みます。", "I drink coffee every morning ."},
      {"昨日は雨が降りました。", "rain fell yesterday ."},
      {"明日、京都へ行きます。", "tomorrow , I will go to Kyoto ."},
      {"この電車は大阪に行きますか。", "does this train go to Osaka ?"},
      {"窓を開けてください。", "please open the window ."},
      {"ゆっくり話してください。", "please speak slowly ."},
      {"私は犬が好きです。", "I like dogs ."},
      {"泳げますか。", "can you swim ?"},
      {"兄は銀行で働いています。", "my elder brother is working at a bank ."},
      {"妹は大学で英語を勉強しています。", "my younger sister is studying English at a university ."},
      {"一緒に昼ご飯を食べましょう。", "let's eat lunch together ."},
      {"今日はとても暑いです。", "it is very hot today ."},
      {"部屋がきれいです。", "the room is beautiful ."},
      {"私は昨日図書館へ行きませんでした。", "I did not go to a library yesterday ."},
      {"来月、アメリカへ行く予定です。", "next month , I am to go to America ."},
      // A condition under a past main clause tells what happened first.
      {"私が家に帰ったら、手紙が来ていた。", "when I returned to a house , a letter had come ."},
      {"日本の料理が好きです。", "I like the cooking of Japan ."},
      {"車が運転できますか。", "can you drive a car ?"},
      {"彼は毎日学校へ自転車で来ます。", "he comes to a school by bicycle every day ."},
  });
}

// A negated question of a plain action that names no subject invites the
// hearer; a state (ている) or a subject of its own keeps the negated
// question.
TEST_F(EverydaySentencesTest, InvitationsWithMasenka) {
  expectEnglish(kServerMode, {
      {"お茶を飲みませんか。", "would you like to drink tea ?"},
      {"一緒に映画を見ませんか。", "would you like to watch a movie together ?"},
      {"一緒に昼ご飯を食べませんか。", "would you like to eat lunch together ?"},
      {"明日、京都へ行きませんか。", "tomorrow , would you like to go to Kyoto ?"},
      {"彼は来ませんか。", "does he not come ?"},
      {"窓を開けていませんか。", "do you not open a window ?"},
  });
}

// A question asking leave asks for the speaker: "may I"; "here" and
// "there" take no preposition of place. A negated one, and a message that
// asks leave for the program, keep their form.
TEST_F(EverydaySentencesTest, AskingLeaveWithTemoii) {
  expectEnglish(kServerMode, {
      {"ここで写真を撮ってもいいですか。", "may I take a photograph here ?"},
      {"この本を借りてもいいですか。", "may I borrow this book ?"},
      {"窓を開けてもいいですか。", "may I open a window ?"},
      {"明日休んでもいいですか。", "may I be absent tomorrow ?"},
      {"ここで待ちます。", "wait here ."},
      {"そこで写真を撮りました。", "took the photograph there ."},
      {"ここから京都へ行きます。", "I go to Kyoto from here ."},
  });
}

// A time with に takes the preposition of its kind: a clock time "at", a
// weekend "on the weekend", a holiday period "during the ..."; a day keeps
// its own, and a noun that is no time its "in".
TEST_F(EverydaySentencesTest, ClockTimesAndPeriods) {
  expectEnglish(kServerMode, {
      {"毎朝七時に起きます。", "I get up at seven o'clock every morning ."},
      {"十時に寝ました。", "slept at ten o'clock ."},
      {"週末に映画を見ました。", "I watched a movie on the weekend ."},
      {"夏休みに本を読みました。", "I read a book during the summer vacation ."},
      {"冬休みに写真を撮りました。", "took the photograph during the winter vacation ."},
      {"日曜日に友達と映画を見ました。", "I watched a movie with a friend on Sunday ."},
      {"行末にゴミが存在します。", "garbage exists in a line break ."},
  });
}

// A language is what the hearer speaks, not who speaks: a word in 語 is no
// person, whatever people its English also names.
TEST_F(EverydaySentencesTest, LanguagesAreSpoken) {
  expectEnglish(kServerMode, {
      {"日本語が話せますか。", "can you speak Japanese ?"},
      {"ドイツ語が話せますか。", "can you speak German ?"},
      {"中国語が話せますか。", "can you speak Chinese ?"},
      {"毎晩、日本語を勉強します。", "every night , I study Japanese ."},
  });
}

// A plain family word standing alone in the sentence's clause is the
// speaker's own; a possessor, a coordination and a relative clause's
// subject keep the article.
TEST_F(EverydaySentencesTest, TheSpeakersFamily) {
  expectEnglish(kServerMode, {
      {"母に手紙を書きました。", "wrote the letter to my mother ."},
      {"昨日、母と京都へ行きました。", "yesterday , I went to Kyoto with my mother ."},
      {"父は毎朝新聞を読みます。", "my father reads a newspaper every morning ."},
      {"姉は東京に住んでいます。", "my elder sister lives in Tokyo ."},
      {"父の本を読みました。", "read the book of the father ."},
      {"父または母が来た。", "a father or a mother came ."},
      {"母が作った料理はとても美しい。", "the cooking which a mother made is very beautiful ."},
  });
}

// The weather of a time counted from now, told with the time as topic, is
// "it"; a season, and a state that is no weather, keep their subject.
TEST_F(EverydaySentencesTest, WeatherOfATime) {
  expectEnglish(kServerMode, {
      {"今日は暑いです。", "it is hot today ."},
      {"昨日はとても寒かったです。", "it was very cold yesterday ."},
      {"明日は寒いでしょう。", "it will be cold tomorrow ."},
      {"夏は暑いです。", "summer is hot ."},
      {"今日は忙しいです。", "busy today ."},
      {"この部屋は寒いです。", "this room is cold ."},
  });
}
