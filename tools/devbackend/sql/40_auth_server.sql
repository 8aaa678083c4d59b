-- The auth server's own tables: sessions, refresh tokens, PKCE flow state and one-time codes.
-- Only the server's owner connection reads them; tokens and codes are kept as SHA-256 hashes.

set client_min_messages = warning;

create table if not exists auth.sessions (
  id          uuid primary key default gen_random_uuid(),
  user_id     uuid not null references auth.users (id) on delete cascade,
  aal         text not null default 'aal1',
  amr         jsonb not null default '[]'::jsonb,   -- [{"method": "password", "timestamp": 1735689600}]
  created_at  timestamptz not null default now(),
  updated_at  timestamptz not null default now()
);
create index if not exists sessions_user_id_idx on auth.sessions (user_id);

-- Refresh tokens rotate: each use revokes the token and issues its successor in the same session.
create table if not exists auth.refresh_tokens (
  id          bigserial primary key,
  token_hash  text not null unique,
  session_id  uuid not null references auth.sessions (id) on delete cascade,
  user_id     uuid not null references auth.users (id) on delete cascade,
  parent_id   bigint references auth.refresh_tokens (id) on delete set null,
  revoked     boolean not null default false,
  created_at  timestamptz not null default now(),
  updated_at  timestamptz not null default now()
);
create index if not exists refresh_tokens_session_idx on auth.refresh_tokens (session_id);

-- A PKCE flow between /authorize (or a mail link) and the code exchange.
create table if not exists auth.flow_state (
  id                     uuid primary key default gen_random_uuid(),
  user_id                uuid references auth.users (id) on delete cascade,
  auth_code_hash         text unique,
  code_challenge         text not null,
  code_challenge_method  text not null check (code_challenge_method in ('s256', 'plain')),
  authentication_method  text not null,          -- oauth, recovery, signup
  provider_type          text,
  redirect_to            text,
  auth_code_issued_at    timestamptz,
  created_at             timestamptz not null default now()
);

-- SMS codes and mail links.
create table if not exists auth.one_time_codes (
  id          bigserial primary key,
  user_id     uuid not null references auth.users (id) on delete cascade,
  kind        text not null check (kind in ('sms', 'signup', 'recovery')),
  target      text not null,                      -- the phone number or e-mail address
  code_hash   text not null,
  flow_id     uuid references auth.flow_state (id) on delete set null,
  expires_at  timestamptz not null,
  used_at     timestamptz,
  created_at  timestamptz not null default now()
);
create index if not exists one_time_codes_target_idx on auth.one_time_codes (kind, target);

revoke all on auth.sessions, auth.refresh_tokens, auth.flow_state, auth.one_time_codes from anon, authenticated;

-- The user as the auth service's JSON shows it.
create or replace function auth.user_json(p_id uuid) returns jsonb
language sql stable as $$
  select jsonb_build_object(
    'id', u.id,
    'aud', u.aud,
    'role', u.role,
    'email', coalesce(u.email, ''),
    'email_confirmed_at', u.email_confirmed_at,
    'phone', coalesce(u.phone, ''),
    'phone_confirmed_at', u.phone_confirmed_at,
    'confirmation_sent_at', u.confirmation_sent_at,
    'confirmed_at', coalesce(u.email_confirmed_at, u.phone_confirmed_at),
    'last_sign_in_at', u.last_sign_in_at,
    'app_metadata', u.raw_app_meta_data,
    'user_metadata', u.raw_user_meta_data,
    'identities', (
      select coalesce(jsonb_agg(jsonb_build_object(
               'identity_id', u.id, 'id', u.id, 'user_id', u.id, 'provider', p.provider,
               'identity_data', jsonb_build_object('sub', u.id::text, 'email', u.email, 'phone', u.phone,
                                                   'email_verified', u.email_confirmed_at is not null,
                                                   'phone_verified', u.phone_confirmed_at is not null),
               'created_at', u.created_at, 'updated_at', u.updated_at, 'last_sign_in_at', u.last_sign_in_at)),
             '[]'::jsonb)
        from jsonb_array_elements_text(coalesce(u.raw_app_meta_data -> 'providers', '[]'::jsonb)) p(provider)),
    'created_at', u.created_at,
    'updated_at', u.updated_at,
    'is_anonymous', u.is_anonymous)
  from auth.users u where u.id = p_id
$$;
revoke all on function auth.user_json(uuid) from public;
