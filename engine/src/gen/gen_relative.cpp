// The relative word that links a relative clause to its head noun, chosen by
// the semantic category of the head's current sense and its role in the clause.
#include "engine/cf_particle.h"
#include "engine/gen_np.h"
#include "engine/prs.h"
#include "engine/sem.h"
#include "engine/wordnode.h"

const RelativeWordRow kRelativeWordTable[15] = {
    {0, 0, 'B', "that"},
    {114, 0, 'W', "why"},
    {128, 0, 'W', "how"},
    {SEM_LOC, 0, 'W', "where"},
    {SEM_TIM, 0, 'W', "when"},
    {SEM_HUM, 129, 'C', "who"},
    {SEM_HUM, 130, 'C', "whose"},
    {SEM_HUM, 131, 'C', "whom"},
    {SEM_CON, 129, 'C', "which"},
    {SEM_CON, 130, 'C', "whose"},
    {SEM_CON, 131, 'C', "which"},
    {SEM_ABS, 129, 'C', "that"},
    {SEM_ABS, 130, 'C', "that"},
    {SEM_ABS, 131, 'C', "that"},
    {0, 0, 0, nullptr},
};

// The head's first reading-mark byte is reserved for this number; the user
// and learning marks live in the bytes after it.
int genForcedRelativeNumber(const PrsNode* head) {
  return head ? static_cast<unsigned char>(head->readingMarkBytes[0]) : 0;
}

const RelativeWordRow* genRelativeDefault() { return &kRelativeWordTable[0]; }

int genRelativeCategoryFits(const PrsNode* head, int category) {
  const WordSense* sense = cfCurrentSense(head);
  if (!sense || !sense->features) return 0;
  for (int i = 0; i < sense->featureCount; ++i)
    if (semMatch(category, sense->features[i]) > 0) return 1;
  return 0;
}

const RelativeWordRow* genRelativeWord(const PrsNode* head, int role, int particle) {
  int forced = genForcedRelativeNumber(head);
  if (forced >= 1) {
    // Only rows that exist and have a text can be forced; 14 and 15 are past the table.
    if (forced < kRelativeWordRows && kRelativeWordTable[forced].text) return &kRelativeWordTable[forced];
    return genRelativeDefault();
  }
  for (int r = 1; kRelativeWordTable[r].text; ++r) {
    const RelativeWordRow& row = kRelativeWordTable[r];
    if (row.role == 0) {
      if ((particle == 257 || particle == 258) && role != 0) continue;
    } else if (row.role != role) {
      continue;
    }
    if (genRelativeCategoryFits(head, row.category)) return &row;
  }
  return genRelativeDefault();
}
