// SPDX-License-Identifier: MIT
pragma solidity ^0.8.24;

import {ERC721} from "@openzeppelin/contracts/token/ERC721/ERC721.sol";
import {ERC721Enumerable} from "@openzeppelin/contracts/token/ERC721/extensions/ERC721Enumerable.sol";
import {IERC721} from "@openzeppelin/contracts/token/ERC721/IERC721.sol";
import {Ownable} from "@openzeppelin/contracts/access/Ownable.sol";

/// A small enumerable ERC-721 collection; its owner mints each token with a metadata URI of its own.
contract DevCollection is ERC721Enumerable, Ownable {
    mapping(uint256 => string) private _tokenUris;

    constructor(string memory name_, string memory symbol_) ERC721(name_, symbol_) Ownable(msg.sender) {}

    function mint(address to, uint256 tokenId, string calldata uri) external onlyOwner {
        _tokenUris[tokenId] = uri;
        _safeMint(to, tokenId);
    }

    /// Many collections on the chain still revert here with a reason text rather than a custom error,
    /// so the dev chain offers that form too.
    function ownerOf(uint256 tokenId) public view override(ERC721, IERC721) returns (address) {
        address owner = _ownerOf(tokenId);
        require(owner != address(0), "ERC721: invalid token ID");
        return owner;
    }

    /// Reverts with the custom error ERC721NonexistentToken(tokenId) for a token that does not exist.
    function tokenURI(uint256 tokenId) public view override returns (string memory) {
        _requireOwned(tokenId);
        return _tokenUris[tokenId];
    }
}
