-- Realtime change capture: every committed insert, update and delete of a streamed table is written to
-- realtime.changes and announced with pg_notify('kavri_realtime', <change id>). The server reads the row
-- from there (notify payloads are capped at 8000 bytes, message rows can be larger), decides per
-- subscriber whether the row may be seen and deletes it once delivered.

create schema if not exists realtime;
revoke all on schema realtime from public;

create table if not exists realtime.changes (
  id               bigserial primary key,
  schema_name      text        not null,
  table_name       text        not null,
  change_type      text        not null check (change_type in ('INSERT', 'UPDATE', 'DELETE')),
  record           jsonb,
  old_record       jsonb,
  columns          jsonb       not null,
  commit_timestamp timestamptz not null default now()
);

-- Runs as the owner so that the request roles need no rights on realtime.*.
create or replace function realtime.capture_change() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_id      bigint;
  v_columns jsonb;
begin
  select coalesce(jsonb_agg(jsonb_build_object('name', a.attname, 'type', t.typname) order by a.attnum), '[]'::jsonb)
    into v_columns
    from pg_attribute a
    join pg_type t on t.oid = a.atttypid
   where a.attrelid = TG_RELID and a.attnum > 0 and not a.attisdropped;

  insert into realtime.changes (schema_name, table_name, change_type, record, old_record, columns)
  values (TG_TABLE_SCHEMA, TG_TABLE_NAME, TG_OP,
          case when TG_OP <> 'DELETE' then to_jsonb(NEW) end,
          case when TG_OP <> 'INSERT' then to_jsonb(OLD) end,
          v_columns)
  returning id into v_id;

  -- Delivered by the server only after commit: NOTIFY is transactional.
  perform pg_notify('kavri_realtime', v_id::text);
  return null;
end $$;

revoke all on function realtime.capture_change() from public;

drop trigger if exists realtime_capture on public.messages;
create trigger realtime_capture after insert or update or delete on public.messages
  for each row execute function realtime.capture_change();

drop trigger if exists realtime_capture on public.notifications;
create trigger realtime_capture after insert or update or delete on public.notifications
  for each row execute function realtime.capture_change();
