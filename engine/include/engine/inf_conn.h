// Names of the connection classes: a right class (column) says what a node is
// when it follows, a left class (row) what may follow it. The matrix itself is
// in inf_conn_table.cpp, its design in inf_conn_table.md.
#pragma once

// Columns (right classes).
enum : unsigned {
  K_EOS = 1,          // BOS, EOS, sentence punctuation
  K_SYM2 = 2,         // symbol with classes 2/2
  K_NOUN = 3,         // nouns, unknown words and runs, symbols, 「
  K_PRONOUN = 4,      // pronouns
  K_CONTENT = 5,      // verbs, adjectives, adverbs, adjectival nouns
  K_MASU = 7,         // ます, ましょう, ますか: after 連用形
  K_SERU = 8,         // れる, せる, す: after the 未然形 of 書か, さ
  K_CASE = 9,         // が, を, に, で, から, まで: after nouns
  K_RARERU = 10,      // られる, させる: after the stems 食べ, 来, こ
  K_RENYO_AUX = 11,   // たい, そう (look), ながら: after 連用形 and stems
  K_NARU = 12,        // なる after 高く and 静かに
  K_COMPOUND = 13,    // compound verbs (続ける, 終わる, 始める, かける): after a verb's 連用形 only
  K_ZU = 14,          // ず, ぬ, ん: after 未然形 (書か, せ, ませ)
  K_ZUNI = 15,        // ずに, ざるをえない: after 未然形
  K_NAI = 16,         // ない and its compounds: after 書か, 食べ, し, 高く
  K_BIND_NEG = 17,    // はない, もない, はしない: after 連用形 and で
  K_TE = 19,          // た, て, たり, ても, ている ...: after 書い, 話し, 食べ, 高かっ
  K_DE = 20,          // だ, で, だり, でも, でいる ...: after 泳い, 読ん
  K_MAI = 21,         // まい, まじ: after 終止形 and 未然形
  K_QUOTE = 22,       // と of quotation and condition, とは: after 終止形
  K_HEARSAY = 23,     // そうだ (hearsay): after 終止形
  K_COPULA = 24,      // だ, です, である, にすぎない: after nouns and 終止形
  K_TOIU = 25,        // という, とすれば, との: after nouns and 終止形
  K_FINAL = 26,       // ね, よ, わ, な: after nouns and 終止形
  K_NDA = 27,         // んだ, んです: after 連体形
  K_SHUSHI = 28,      // から (reason), けど, が, し, べき: after 終止形 only
  K_TARA = 30,        // ら after た
  K_BIND = 31,        // は, も, こそ
  K_ADV = 32,         // だけ, しか, ばかり, ほど, など, さえ
  K_BA = 33,          // ば: after 仮定形
  K_VOL = 34,         // う, うと: after the volitional form
  K_TE_AUX = 35,      // いいか, ください: after て
  K_RENTAI = 36,      // の-less nominals after 連体形: こと, ため, はず, ように, ところ ...
  K_SAHEN_AUX = 42,   // すべき, できる: after the stem of a サ変 noun
  K_PARA = 55,        // や, やら, か (parallel)
  K_NO = 59,          // の
  K_REMAP_CASE = 61,  // dictionary case particles (class remap of subsystem 2)
  K_REMAP_ADN = 62,   // dictionary adnominal particles (class remap)
  K_CCASE = 63,       // compound case particles: について, として, のため
  K_Q = 64,           // か, かどうか, かもしれない, らしい, なら: after nouns and 終止形
  K_ADN = 65,         // adnominal particles: による, に関する
  K_NSUF = 66,        // 化, 的, 的に
  K_NOUN_AUX = 67,    // になる, 中, ありがとう: after nouns
  K_SUGI = 69,        // すぎる, がち: after nouns, 連用形 and stems
  K_TOMO = 75,        // とも: after 終止形 and 高く
  K_COMMA = 83,       // 、 and closing quotes
};

// Rows (left classes) beyond those of the content classes and form lists.
enum : unsigned {
  R_BOS = 1,
  R_OPEN = 2,         // 「 and symbols of class 2
  R_NOUN = 3,
  R_SAHEN_STEM = 4,
  R_ADVERB = 6,
  R_ADNOMINAL = 7,
  R_SHUSHI = 19,
  R_CASE = 47,        // after a case particle
  R_CCASE = 48,       // after a compound case particle
  R_BIND = 49,        // after は, も
  R_ADV = 50,         // after だけ, ばかり
  R_PARA = 51,        // after や
  R_NO = 52,          // after の
  R_CONJ = 53,        // after a conjunctive particle or clause-linking nominal
  R_ADNCONJ = 54,     // after という, ための
  R_FINAL = 55,       // after ね, よ, か (sentence-final)
  R_QUOTE = 56,       // after と of quotation
  R_TE = 57,          // after て, ても
  R_GA_WO = 58,       // after が, を (no は, の or だけ may stack on them)
  R_REMAP_CASE = 76,  // after a dictionary case particle (class remap)
  R_ANY = 89,         // anything may follow
};
