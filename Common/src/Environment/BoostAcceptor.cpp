#include "Environment/BoostAcceptor.h"

namespace tavrin {
namespace environment {

BoostAcceptor::~BoostAcceptor() {
    if (acceptor_.is_open()) {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
    }
}

}  // namespace environment
}  // namespace tavrin
