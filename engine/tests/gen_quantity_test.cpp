// Predicates of quantity and excess: 多い and 少ない say how many of their
// subject there are, and すぎる after an adjective's stem says "too".
#include <gtest/gtest.h>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class QuantityPredicateTest : public SearchGenFixture {};

}  // namespace

// 多い and 少ない with a が subject bring the subject in after "there", with
// the quantity before it and the noun in the plural; すぎる makes that "too
// many" and "too few". A noun that is not counted takes "much" and "little".
TEST_F(QuantityPredicateTest, HowManyOfTheSubjectThereAre) {
  expectEnglish(3, {
                       {"ファイルが多い。", "there are many files ."},
                       {"ファイルが多すぎます。", "there are too many files ."},
                       {"ファイルが少ない。", "there are few files ."},
                       {"ファイルが少なすぎます。", "there are too few files ."},
                       {"人が少ない。", "there are few people ."},
                       {"人が多すぎる。", "there are too many people ."},
                       {"本が多すぎます。", "there are too many books ."},
                       {"エラーが多すぎます。", "there are too many errors ."},
                       {"値が少なすぎます。", "there are too few values ."},
                       {"ユーザーが多すぎます。", "there are too many users ."},
                       {"水が多すぎます。", "there is too much water ."},
                       {"お金が少なすぎます。", "there is too little money ."},
                       {"シンボルが多くない。", "there are not many symbols ."},
                   });
}

// What the noun is said to be of or to have stays with it, and the "the" a
// の phrase gives goes: quantity words take no article.
TEST_F(QuantityPredicateTest, ModifiedSubjectsKeepTheirModifiers) {
  expectEnglish(3, {
                       {"ファイルのタグが多すぎます。", "there are too many tags of the file ."},
                       {"ユーザーのファイルが少なすぎます。", "there are too few files of the user ."},
                   });
}

// A measure is large or small, not many or few, and stays the subject.
TEST_F(QuantityPredicateTest, AMeasureIsLargeOrSmall) {
  expectEnglish(3, {
                       {"最大数が多すぎます。", "the maximum number is too large ."},
                       {"ファイルの最大数が少ない。", "the maximum number of files is small ."},
                   });
}

// Any other adjective's stem with すぎる puts "too" before the adjective.
TEST_F(QuantityPredicateTest, TooBeforeOtherAdjectives) {
  expectEnglish(3, {
                       {"ファイルが大きすぎます。", "the file is too large ."},
                       {"名前が長すぎます。", "the name is too long ."},
                       {"文字列が短すぎます。", "the string is too short ."},
                       {"値が小さすぎます。", "the value is too small ."},
                       {"値が高すぎます。", "the value is too high ."},
                       {"バージョンが新しすぎます。", "the version is too new ."},
                       {"バージョンが古すぎます。", "the version is too old ."},
                   });
}
