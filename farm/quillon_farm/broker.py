"""Where the broker is and how to reach it.

The broker URL names one Redis server that carries the task queue and the tasks' states:
redis://[:PASSWORD@]HOST[:PORT][/DB] or, with TLS, rediss://... . TLS settings travel in
the URL's query: ssl_ca_certs, ssl_certfile, ssl_keyfile and ssl_cert_reqs (required,
the default, optional or none). The password is never shown: texts name the broker by
its masked URL.
"""

import os
import ssl
from urllib.parse import parse_qsl, quote, urlencode, urlsplit, urlunsplit

import redis

DEFAULT_URL = 'redis://localhost:6379/0'
ENVIRONMENT_VARIABLE = 'QUILLON_FARM_BROKER'

# Seconds to wait for a connection: an unreachable broker is reported at once, not after
# the operating system's own minutes-long timeout.
CONNECT_TIMEOUT = 5.0
# Seconds to wait for any answer of the broker (a following of a batch's channel waits
# for messages with its own, longer timeout).
SOCKET_TIMEOUT = 10.0

_TLS_KEYS = ('ssl_ca_certs', 'ssl_certfile', 'ssl_keyfile', 'ssl_cert_reqs')
_CERT_REQUIREMENTS = {
    'required': ssl.CERT_REQUIRED,
    'cert_required': ssl.CERT_REQUIRED,
    'optional': ssl.CERT_OPTIONAL,
    'cert_optional': ssl.CERT_OPTIONAL,
    'none': ssl.CERT_NONE,
    'cert_none': ssl.CERT_NONE,
}


class BrokerError(Exception):
    """The broker cannot be used; the text says why, without the password."""


class BrokerUrlError(ValueError):
    """The broker URL is malformed; the text says how, without the password."""


class BrokerAddress:
    def __init__(self, url=None):
        url = url or os.environ.get(ENVIRONMENT_VARIABLE) or DEFAULT_URL
        parts = urlsplit(url)
        try:
            parts.port
        except ValueError:
            raise BrokerUrlError('the broker URL has no valid port') from None
        if parts.scheme not in ('redis', 'rediss'):
            raise BrokerUrlError(f'the broker URL must start with redis:// or rediss://, not "{_masked(parts)}"')
        query = parse_qsl(parts.query, keep_blank_values=True)
        tls_settings = {key: value for key, value in query if key in _TLS_KEYS}
        if tls_settings and parts.scheme != 'rediss':
            raise BrokerUrlError(f'TLS settings need a rediss:// URL: "{_masked(parts)}"')
        self.tls = _tls_options(tls_settings) if parts.scheme == 'rediss' else None
        # Celery and Redis get the TLS settings as options, the URL without them.
        kept_query = urlencode([(key, value) for key, value in query if key not in _TLS_KEYS])
        self.url = urlunsplit(parts._replace(query=kept_query))
        self.masked = _masked(urlsplit(self.url))

    def client(self, socket_timeout=SOCKET_TIMEOUT):
        """A Redis client of the broker's server, with the short connection timeout and a
        timeout on every call: a broker whose connection froze is an error, not a wait
        without end."""
        return redis.Redis.from_url(self.url, socket_connect_timeout=CONNECT_TIMEOUT, socket_timeout=socket_timeout,
                                    socket_keepalive=True, health_check_interval=30, **(self.tls or {}))

    def check_reachable(self):
        """Raises BrokerError unless the server answers (with the password it was given)."""
        try:
            self.client().ping()
        except (redis.RedisError, OSError, ValueError) as error:
            if _refused_password(error):
                raise BrokerError(f'the broker at {self.masked} refused the password: {error}') from None
            raise BrokerError(f'cannot reach the broker at {self.masked}: {error}') from None


def _refused_password(error):
    # Redis answers a wrong password with WRONGPASS, a missing one with NOAUTH; the
    # client library names only some of these answers by their own exception.
    return isinstance(error, redis.AuthenticationError) or str(error).startswith(('WRONGPASS', 'NOAUTH'))


def _tls_options(settings):
    requirement = settings.get('ssl_cert_reqs', 'required').lower()
    if requirement not in _CERT_REQUIREMENTS:
        raise BrokerUrlError(f'ssl_cert_reqs "{requirement}": expected required, optional or none')
    options = {'ssl_cert_reqs': _CERT_REQUIREMENTS[requirement]}
    for key in ('ssl_ca_certs', 'ssl_certfile', 'ssl_keyfile'):
        if settings.get(key):
            options[key] = settings[key]
    return options


def _masked(parts):
    """The URL with its password replaced by asterisks."""
    if parts.password is None:
        return urlunsplit(parts)
    user = quote(parts.username or '', safe='')
    host = parts.hostname or ''
    if ':' in host:
        host = f'[{host}]'
    if parts.port is not None:
        host += f':{parts.port}'
    return urlunsplit(parts._replace(netloc=f'{user}:****@{host}'))
