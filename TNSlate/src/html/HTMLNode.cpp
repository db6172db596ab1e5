#include "TNSlate/HTMLNode.h"

#include "html/HTMLTokenizer.h"
#include "text/Characters.h"

namespace TNSlate {

bool HTMLNode::Element::operator==(const Element& other) const
{
    return name == other.name && attrs == other.attrs && children == other.children;
}

bool HTMLNode::operator==(const HTMLNode& other) const
{
    return value_ == other.value_;
}

namespace {

struct OpenElement {
    std::vector<HTMLNode>* children;
    std::string_view name;
};

// Builds the tree without recursion. A closing tag closes every open element up to the one it names; one that
// names no open element ends the reading. Beyond the depth limit, opening tags are left out (their text stays
// in the deepest element) and are remembered only so that their closing tags match them.
std::vector<HTMLNode> buildTree(std::vector<HTMLToken>& tokens)
{
    std::vector<HTMLNode> roots;
    std::vector<OpenElement> open;
    std::vector<std::string_view> flattened;
    auto current = [&]() -> std::vector<HTMLNode>& { return open.empty() ? roots : *open.back().children; };

    for (HTMLToken& token : tokens) {
        switch (token.kind) {
        case HTMLToken::Kind::text:
            current().emplace_back(std::move(token.text));
            break;
        case HTMLToken::Kind::openTag:
            if (token.selfClosing) {
                current().emplace_back(HTMLNode::Element { std::move(token.name), std::move(token.attrs), {} });
            } else if (open.size() < HTMLNode::maximumDepth) {
                auto& siblings = current();
                siblings.emplace_back(HTMLNode::Element { token.name, std::move(token.attrs), {} });
                // The element's own list stays in place while it is open: only the innermost list grows.
                HTMLNode::Element* element = siblings.back().element();
                open.push_back({ &element->children, token.name });
            } else {
                flattened.push_back(token.name);
            }
            break;
        case HTMLToken::Kind::closeTag: {
            bool matched = false;
            for (std::size_t i = flattened.size(); i-- > 0;) {
                if (flattened[i] == token.name) {
                    flattened.resize(i);
                    matched = true;
                    break;
                }
            }
            if (matched)
                break;
            flattened.clear();
            std::size_t i = open.size();
            while (i > 0 && open[i - 1].name != token.name)
                --i;
            if (i == 0)
                return roots;
            open.resize(i - 1);
            break;
        }
        }
    }
    return roots;
}

}

std::vector<HTMLNode> HTMLNode::parse(std::string_view html)
{
    std::vector<HTMLToken> tokens;
    if (Characters::isValidUTF8(html)) {
        tokens = htmlTokenize(html);
    } else {
        std::string repaired = Characters::repairUTF8(html);
        tokens = htmlTokenize(repaired);
    }
    return buildTree(tokens);
}

}
