-- A refresh token presented again is matched with its successor by parent.
create index if not exists refresh_tokens_parent_idx on auth.refresh_tokens (parent_id);
