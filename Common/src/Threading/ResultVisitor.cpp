#include "Common/Threading/ResultVisitor.h"

namespace tavrin {
namespace threading {

const ResultVisitor<void> ResultVisitor<void>::kDefault = [] {};
const MoveResultVisitor<void> MoveResultVisitor<void>::kDefault = [] {};

}  // namespace threading
}  // namespace tavrin
