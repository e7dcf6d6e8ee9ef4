#!/usr/bin/env bash
# Prints a JSON Web Key Set with one fresh RSA public key whose private half is thrown away: the
# verifier of a server that others reach while no identity provider is set up for it, so that
# it starts, and no ID token (none can be signed) passes.
set -euo pipefail
key="$(openssl genrsa 2048 2>/dev/null)"
modulus="$(openssl rsa -noout -modulus <<<"$key" 2>/dev/null | cut -d= -f2)"
n="$(python3 -c 'import base64, sys; print(base64.urlsafe_b64encode(bytes.fromhex(sys.argv[1])).decode().rstrip("="))' "$modulus")"
printf '{"keys": [{"kty": "RSA", "kid": "no-provider", "use": "sig", "alg": "RS256", "n": "%s", "e": "AQAB"}]}\n' "$n"
