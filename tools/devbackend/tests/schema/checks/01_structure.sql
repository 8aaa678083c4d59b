-- The catalogue the REST layer and the client rely on: integer columns, the embeds' foreign keys,
-- row-level security everywhere, the realtime tables, the buckets.
do $$
declare
  r record;
begin
  -- The client rejects 3.0 where it expects an integer.
  for r in select * from (values
      ('products', 'view_count'), ('products', 'stock_quantity'), ('products', 'category_id'),
      ('products', 'subcategory_id'), ('categories', 'id'), ('categories', 'sort_order'),
      ('properties', 'bedrooms'), ('properties', 'bathrooms'), ('properties', 'parking_spaces'),
      ('services', 'review_count'), ('services', 'experience_years'), ('services', 'category_id'),
      ('profiles', 'review_count'), ('profiles', 'verification_level'), ('ads', 'impressions'),
      ('ads', 'clicks'), ('ads', 'conversions'), ('ai_usage', 'total_tokens'),
      ('product_orders', 'quantity'), ('seller_metrics', 'listings'), ('seller_metrics', 'total_sales'),
      ('seller_metrics', 'reviews'), ('seller_metrics', 'followers'),
      ('analytics_metrics', 'total_users'), ('analytics_metrics', 'total_orders')) x(t, c)
  loop
    assert (select data_type from information_schema.columns
             where table_schema = 'public' and table_name = r.t and column_name = r.c)
           in ('integer', 'smallint', 'bigint'), format('%s.%s must be an integer column', r.t, r.c);
  end loop;

  -- Ids are text (sample ids like "p1" must give empty results, not 22P02); categories.id is the exception.
  for r in select c.table_name, c.column_name, c.data_type from information_schema.columns c
            join information_schema.tables t using (table_schema, table_name)
           where c.table_schema = 'public' and t.table_type = 'BASE TABLE'
             and (c.column_name = 'id' or c.column_name ~ '_id$')
             and c.table_name not in ('categories', 'product_views')
             and c.column_name not in ('category_id', 'subcategory_id')
  loop
    assert r.data_type = 'text', format('%s.%s is %s, not text', r.table_name, r.column_name, r.data_type);
  end loop;

  -- ads keep the client's zone-less local times; booking dates are dates; start_time is free text.
  assert (select data_type from information_schema.columns where table_name = 'ads' and column_name = 'start_date')
         = 'timestamp without time zone';
  assert (select data_type from information_schema.columns where table_name = 'bookings' and column_name = 'booking_date') = 'date';
  assert (select data_type from information_schema.columns where table_name = 'bookings' and column_name = 'start_time') = 'text';

  -- Embeds: exactly one foreign key between each pair the select strings join without a hint.
  for r in select * from (values
      ('products', 'profiles'), ('services', 'profiles'), ('properties', 'profiles'), ('reviews', 'profiles'),
      ('conversation_participants', 'profiles'), ('product_images', 'products'), ('service_images', 'services'),
      ('service_packages', 'services'), ('property_images', 'properties'), ('business_images', 'businesses'),
      ('product_orders', 'products'), ('bookings', 'services'), ('service_bookings', 'services'),
      ('conversation_participants', 'conversations')) x(child, parent)
  loop
    assert (select count(*) from pg_constraint
             where contype = 'f' and conrelid = ('public.' || r.child)::regclass
               and confrelid = ('public.' || r.parent)::regclass) = 1,
           format('%s must have exactly one foreign key to %s', r.child, r.parent);
  end loop;
  -- The two hinted embeds of bookings.
  assert exists (select 1 from pg_constraint where conname = 'bookings_client_id_fkey'
                  and conrelid = 'public.bookings'::regclass and confrelid = 'public.profiles'::regclass);
  assert exists (select 1 from pg_constraint where conname = 'bookings_provider_id_fkey'
                  and conrelid = 'public.bookings'::regclass and confrelid = 'public.profiles'::regclass);

  -- Every table the API reaches decides row by row.
  for r in select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where n.nspname = 'public' and c.relkind = 'r'
  loop
    assert (select relrowsecurity from pg_class where oid = ('public.' || r.relname)::regclass),
           format('row-level security is off on %s', r.relname);
  end loop;

  -- Realtime: whole rows for updates and deletes.
  assert (select relreplident from pg_class where oid = 'public.messages'::regclass) = 'f';
  assert (select relreplident from pg_class where oid = 'public.notifications'::regclass) = 'f';
  assert (select count(*) from pg_publication_tables where pubname = 'supabase_realtime'
           and tablename in ('messages', 'notifications')) = 2;

  assert (select array_agg(id || ':' || public order by id) from storage.buckets)
         = array['avatars:true', 'chat-media:false', 'product-images:true', 'verification-docs:false'];
  assert storage.foldername('u1/p1/x.jpg') = array['u1', 'p1'];
  assert storage.filename('u1/p1/x.jpg') = 'x.jpg';
end $$;

rollback;
